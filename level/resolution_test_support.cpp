// Helpers of the resolution tests.
#include "level/resolution_test_support.h"

#include <sstream>

#include "board/ai.h"
#include "engine/core/game_object.h"

namespace prismdrop {

// Builds small boards in a known state, runs match resolution on them and checks what is left.
// Board loads cell codes, lets the pieces land, repaints them and opens play; Paint and SetColour
// then shape the case, Resolve runs it, and ExpectQuietAndFull inspects the result. The score is
// static and so outlives a single test, which is why it is cleared both here and at the end of
// Board.
void ResolutionTest::SetUp() {
  BoardTest::SetUp();
  LevelManager::Score = 0;
}

void ResolutionTest::Board(const std::vector<std::string>& codes, int colours,
                           const std::string& limit) {
  // `codes` needs at least one row. The width is taken from the first row alone, so the other rows
  // must hold the same number of codes.
  std::string text;
  for (const std::string& row : codes) text += row + "\n";
  std::istringstream first(codes[0]);
  int cols = 0;
  // Counts the codes separated by blanks: "10 10 00" gives 3 columns.
  for (std::string token; first >> token;) ++cols;
  Load(LevelText(text, cols, static_cast<int>(codes.size()), 0, colours, limit));
  BuildAndFill();
  // The painted boards hold no possible move, on which the hint search would reshuffle them;
  // these tests resolve boards without it.
  for (engine::Component* c : lm->gameObject().GetComponents<engine::Component>())
    if (dynamic_cast<AI*>(c)) engine::Destroy(c);
  world().RunSeconds(1.1f);  // pieces have landed and appeared, the slide-in has ended
  // Painting waits until the pieces have landed, so it replaces the colours the fill gave them.
  // Row 0 reads 0 1 2 3 4 0 and row 1 reads 2 3 4 0 1 2: side neighbours differ by 1 and vertical
  // ones by 2, modulo 5.
  for (int r = 0; r < lm->maxRows; ++r)
    for (int c = 0; c < lm->maxCols; ++c) SetColour(c, r, (c + 2 * r) % 5);
  lm->GameStatus = GameState::Playing;
  LevelManager::Score = 0;
}

void ResolutionTest::PlainBoard(int cols, int rows, int colours) {
  std::vector<std::string> codes;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    // The blank goes before each code but the first, so three columns give "10 10 10", the form
    // Board counts.
    for (int c = 0; c < cols; ++c) row += c ? " 10" : "10";
    codes.push_back(row);
  }
  Board(codes, colours);
}

void ResolutionTest::SetColour(int col, int row, int colour) {
  // A cell without a piece is passed over, so the painting loops may run across holes and solid
  // cells.
  if (Item* piece = PieceAt(col, row)) piece->SetColor(colour);
}

void ResolutionTest::Paint(const std::vector<std::string>& rows) {
  // The position in this string is the colour number: G gives 1, O gives 5.
  const std::string letters = "RGBYPO";
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c) {
      const auto i = letters.find(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      if (i != std::string::npos) SetColour(c, r, static_cast<int>(i));
    }
  }
}

bool ResolutionTest::RunUntilQuiet(int frameLimit) {
  // One frame passes before the count is read, so that a zero from before the resolution got going
  // is not taken for its end.
  RunFrames(1);
  return RunUntil([&] { return lm->resolutionsRunning() == 0; }, frameLimit);
}

bool ResolutionTest::Resolve(int frameLimit) {
  lm->FindMatches();
  return RunUntilQuiet(frameLimit);
}

void ResolutionTest::ExpectQuietAndFull() {
  EXPECT_EQ(lm->resolutionsRunning(), 0);
  EXPECT_TRUE(lm->GetMatches().empty());
  int pieces = 0;
  for (int r = 0; r < lm->maxRows; ++r) {
    for (int c = 0; c < lm->maxCols; ++c) {
      Square* cell = Cell(c, r);
      // A failed ASSERT leaves only this function; the calling test goes on.
      ASSERT_NE(cell, nullptr);
      Item* piece = cell->item.get();
      // A closed cell must be empty and is left out of the piece count.
      if (!cell->CanGoInto()) {
        EXPECT_EQ(piece, nullptr) << c << "," << r;
        continue;
      }
      ASSERT_NE(piece, nullptr) << "open cell without a piece at " << c << "," << r;
      ++pieces;
      // Cell and piece must point at each other; a one-sided link would mean a move left half
      // done.
      EXPECT_EQ(piece->square.get(), cell) << c << "," << r;
      EXPECT_FALSE(piece->falling) << c << "," << r;
      EXPECT_FALSE(piece->destroying) << c << "," << r;
      const engine::Vector3 at = piece->transform().position();
      const engine::Vector3 want = cell->Position();
      EXPECT_NEAR(at.x, want.x, 1e-4) << c << "," << r;
      EXPECT_NEAR(at.y, want.y, 1e-4) << c << "," << r;
      // The idle breathing moves the scale a little around the piece's size, never far off.
      EXPECT_NEAR(piece->transform().localScale().x, 0.6f, 0.1f) << c << "," << r;
    }
  }
  // The cells were checked one by one, so a higher number here means a piece object that no cell
  // holds.
  EXPECT_EQ(static_cast<int>(engine::GameObject::FindGameObjectsWithTag("Item").size()), pieces);
}

int ResolutionTest::ActiveGratzWords() const {
  int n = 0;
  for (const engine::ObjectRef& w : lm->gratzWords)
    if (w && w->activeSelf()) ++n;
  return n;
}

}  // namespace prismdrop
