// Board set-up of the level engine: loading through the settings and resources, the chequer, the
// block goal, the first fill without lines, the slide-in and its end, lookups, and levels that
// would break a careless builder.
#include "level/board_test_fixture.h"

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace prismdrop {

namespace {

using LevelSetup = BoardTest;

// Builds the board part of a level text with the same code in each cell: Rows(2, 2) gives "11 11"
// on two lines.
std::string Rows(int cols, int rows, const std::string& code = "11") {
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) out += (c ? " " : "") + code;
    out += "\n";
  }
  return out;
}

// Expects a built cell: neither the square nor its renderer is tested for null.
const engine::Sprite& Background(Square* s) {
  return s->GetComponent<engine::SpriteRenderer>()->sprite;
}

TEST_F(LevelSetup, ChequerAlternatesForAnyWidth) {
  // One odd and one even width, since GenerateLevel needs its extra flip per row only for even
  // ones.
  for (int cols : {9, 8}) {
    Reset(1);
    Load(LevelText(Rows(cols, 3), cols, 3));
    Build();
    // The corner's picture depends on the width: the even board flips before its first cell and so
    // starts with squareSprite1, while the odd one starts with the plain sprite.
    const bool odd = cols % 2 == 1;
    const engine::Sprite& plain = odd ? lm->squareSprite : lm->squareSprite1;
    const engine::Sprite& other = odd ? lm->squareSprite1 : lm->squareSprite;
    EXPECT_EQ(Background(Cell(0, 0)), plain) << cols;
    EXPECT_EQ(Background(Cell(1, 0)), other) << cols;
    EXPECT_EQ(Background(Cell(0, 1)), other) << cols;
    EXPECT_EQ(Background(Cell(1, 1)), plain) << cols;
  }
}

TEST_F(LevelSetup, CellsSitAtTheirPitch) {
  Load(LevelText(Rows(9, 9), 9, 9));
  Build();
  const engine::Vector3 a = Cell(0, 0)->transform().localPosition();
  const engine::Vector3 b = Cell(8, 8)->transform().localPosition();
  EXPECT_NEAR(a.x, 0.f, 1e-5);
  EXPECT_NEAR(a.y, 0.f, 1e-5);
  // Eight steps of 1.2 make 9.6. Rows grow downwards, hence the negative y.
  EXPECT_NEAR(b.x, 9.6f, 1e-4);
  EXPECT_NEAR(b.y, -9.6f, 1e-4);
}

TEST_F(LevelSetup, PrepareGameReadsTheOpenLevelAndCountsBlocks) {
  engine::Settings::SetInt("OpenLevel", 3);
  // Filled in beforehand so that the check below can show that loading clears old values.
  lm->collectItems = {CollectItems::Item1, CollectItems::Item2};
  // Setting the status runs PrepareGame, which loads the level and then counts the blocks in its
  // table.
  lm->gameStatus(GameState::PrepareGame);
  EXPECT_TRUE(lm->levelLoaded);
  EXPECT_EQ(lm->currentLevel, 3);
  EXPECT_EQ(lm->target, Target::BLOCKS);
  EXPECT_EQ(lm->TargetBlocks(), 26);
  EXPECT_EQ(lm->collectItems[0], CollectItems::None);  // cleared before the file is read
  ASSERT_EQ(lm->targetObject.size(), 1u);
  EXPECT_EQ(lm->targetObject[0].type, Target::BLOCKS);
  EXPECT_EQ(lm->targetObject[0].icon.name(), "block");

  // An open level of 0 falls back to level 1.
  engine::Settings::SetInt("OpenLevel", 0);
  lm->LoadLevel();
  EXPECT_EQ(lm->currentLevel, 1);
}

TEST_F(LevelSetup, BadLevelsLeaveTheLevelUnloaded) {
  // The error is in the second line, and parse lines count from 1.
  lm->ProcessGameDataFromString("MODE 1\nSIZE 9/x\n");
  EXPECT_FALSE(lm->levelLoaded);
  EXPECT_EQ(lm->lastParse().line, 2);
  EXPECT_TRUE(world().log().Contains("line 2"));
  // A missing file must also leave the level unloaded and name the path in the log.
  lm->LoadDataFromLocal(9999);
  EXPECT_FALSE(lm->levelLoaded);
  EXPECT_TRUE(world().log().Contains("no level file Levels/9999"));
}

TEST_F(LevelSetup, TheLevelChecksRefuseALevelThatCannotBePlayed) {
  // A 2x2 board parses, but no line of three can ever form on it.
  lm->ProcessGameDataFromString(LevelText(Rows(2, 2), 2, 2));
  // Parsing alone marks the level as loaded; it is CheckLoadedLevel that takes the mark back and
  // fills loadError.
  ASSERT_TRUE(lm->levelLoaded);
  EXPECT_FALSE(lm->CheckLoadedLevel(nullptr));
  EXPECT_FALSE(lm->levelLoaded);
  EXPECT_NE(lm->loadError().find("no line of three can ever form"), std::string::npos);
  EXPECT_TRUE(world().log().Contains("cannot be played: no line of three"));
  // The game never builds it: the pre-play popup's end returns to the map.
  lm->gameStatus(GameState::WaitForPopup);
  EXPECT_EQ(lm->gameStatus(), GameState::Map);
  EXPECT_EQ(lm->GetSquare(0, 0, false), nullptr);
  EXPECT_TRUE(world().log().Contains("did not load; back to the map"));
  // A shipped level passes with its own target list.
  lm->LoadDataFromLocal(3);
  EXPECT_TRUE(lm->levelLoaded) << lm->loadError();
  EXPECT_EQ(lm->loadError(), "");
}

TEST_F(LevelSetup, AMissingTargetListGivesNoGoals) {
  // The second argument is a level number without a target list. The level still loads, only with
  // no goals.
  Load(LevelText(Rows(3, 3), 3, 3), 4242);
  EXPECT_TRUE(lm->targetObject.empty());
  EXPECT_TRUE(world().log().Contains("no target list Targets/Level4242"));
}

TEST_F(LevelSetup, FirstFillLeavesNoLineOnManySeeds) {
  // Pieces are random, so one seed proves little: 25 seeds on two levels give 50 boards.
  for (uint64_t seed = 1; seed <= 25; ++seed) {
    for (int level : {0, 2}) {
      Reset(seed);
      PlayLevel(level);
      EXPECT_TRUE(lm->GetMatches().empty()) << "level " << level << " seed " << seed;
      // A piece must be present exactly where the cell can take one, so both gaps and pieces in
      // closed cells fail.
      for (int r = 0; r < lm->maxRows; ++r)
        for (int c = 0; c < lm->maxCols; ++c)
          EXPECT_EQ(static_cast<bool>(Cell(c, r)->item), Cell(c, r)->CanGoInto()) << c << "," << r;
    }
  }
}

TEST_F(LevelSetup, SlideInEndsInPlay) {
  Load(LevelText(Rows(9, 9), 9, 9));
  Build();
  // The same sum as in GenerateLevel: about -3.27, with the start 15 units to the right at 11.73.
  const float endX = -9.f / 2.75f;
  EXPECT_NEAR(lm->GameField->transform().localPosition().x, endX + 15.f, 1e-4);
  EXPECT_NEAR(lm->GameField->transform().localPosition().y, 9.f / 2.75f, 1e-4);
  EXPECT_TRUE(lm->DragBlocked());
  // Half a second is still inside the slide, so the closing event has not yet set Playing.
  world().RunSeconds(0.5f);
  EXPECT_EQ(lm->gameStatus(), GameState::WaitForPopup);
  EXPECT_FALSE(lm->DragBlocked());  // the fill is done long before the slide ends
  // Now 1.1 s in total, past the last position key at 0.8 s and the closing event.
  world().RunSeconds(0.6f);
  EXPECT_EQ(lm->gameStatus(), GameState::Playing);
  EXPECT_NEAR(lm->GameField->transform().localPosition().x, endX, 1e-4);
}

TEST_F(LevelSetup, LookupsOfRowsColumnsAndTheBlockAround) {
  // A hole at column 1 of row 0 and a solid block at column 2 of row 2; the lookups below are
  // checked against these two.
  Load(LevelText("11 00 11\n11 11 11\n11 11 14\n", 3, 3));
  BuildAndFill();
  const auto row = lm->GetRow(0);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_FALSE(row[1]);  // the hole
  EXPECT_TRUE(row[0] && row[2]);
  EXPECT_EQ(lm->GetColumn(2).size(), 3u);
  // Nine entries, with the cell itself at index 4. For the corner, index 0 would lie outside the
  // board and is clamped back to the corner, so both hold the same piece.
  const auto around = lm->GetItemsAround(*Cell(0, 0));
  ASSERT_EQ(around.size(), 9u);
  EXPECT_EQ(around[0], around[4]);  // clamped lookups repeat the corner
  EXPECT_EQ(lm->GetRowSquaresObstacles(2), (std::vector<Square*>{Cell(2, 2)}));
  EXPECT_EQ(lm->GetColumnSquaresObstacles(2), (std::vector<Square*>{Cell(2, 2)}));
  // The position is in board units, x the column and y the row, not in world coordinates.
  EXPECT_EQ(lm->GetPosition(*PieceAt(2, 1)).x, 2.f);
  EXPECT_EQ(lm->GetPosition(*PieceAt(2, 1)).y, 1.f);
  // Empty slots are counted too: the hole and the solid block hold no piece, yet the size is 9.
  EXPECT_EQ(lm->GetItems().size(), 9u);
}

TEST_F(LevelSetup, CellsBeforeTheFillHaveEmptySlots) {
  Load(LevelText(Rows(3, 2), 3, 2));
  // CreateSquare ignores cells beyond the array, so it is sized by hand to 3 x 2 = 6 before
  // GenerateLevel is called on its own.
  lm->squaresArray.assign(6, SquareRef{});
  lm->GenerateLevel();
  const auto items = lm->GetItems();
  ASSERT_EQ(items.size(), 6u);
  for (const auto& i : items) EXPECT_FALSE(i);
}

TEST_F(LevelSetup, RandomItemsAreDistinctAndCapped) {
  Load(LevelText("11 11\n", 2, 1));
  BuildAndFill();
  // Five are asked for but the board has two pieces, so the result is cut to two, without repeats.
  auto picked = lm->GetRandomItems(5);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_NE(picked[0], picked[1]);
  EXPECT_TRUE(lm->GetRandomItems(0).empty());
  // A piece already being destroyed may not be picked, which leaves one candidate although two are
  // asked for.
  PieceAt(0, 0)->destroying = true;
  picked = lm->GetRandomItems(2);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].get(), PieceAt(1, 0));
}

TEST_F(LevelSetup, DegenerateLevelsBuildWithoutTrouble) {
  struct Case {
    std::string text;
    bool anyPiece;
  };
  const Case cases[] = {
      {LevelText(Rows(3, 3, "00"), 3, 3), false},  // no open cell
      {LevelText(Rows(3, 3, "14"), 3, 3), false},  // only solid blocks
      {LevelText(Rows(4, 4), 4, 4, 0, 0), true},   // no colours: every piece shows colour 0
      {LevelText(Rows(4, 4), 4, 4, 0, 9), true},   // more colours than pictures
      {LevelText(Rows(20, 20), 20, 20), true},     // the largest board
  };
  for (const Case& c : cases) {
    // A fresh fixture for each case, so no board or colour setting carries over to the next.
    Reset(3);
    Load(c.text);
    BuildAndFill();
    bool any = false;
    // GetItems also returns empty slots, so its size cannot tell whether there are pieces.
    for (const auto& i : lm->GetItems()) any = any || static_cast<bool>(i);
    EXPECT_EQ(any, c.anyPiece) << c.text;
    for (const auto& i : lm->GetItems()) {
      if (i) {
        // Colours must stay within 0 to 5, even in the case that asks for nine.
        EXPECT_LT(i->color(), 6);
      }
    }
  }
}

TEST_F(LevelSetup, TheBorderFollowsHoles) {
  Load(LevelText("11 11 11\n11 00 11\n11 11 11\n", 3, 3));
  Build();
  int outlines = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (engine::Transform* child : Cell(c, r)->transform().children())
        if (child->gameObject().name() == "outline") ++outlines;
  // Three edges on each of four sides make 12; with the three groups of four the total is 24.
  EXPECT_EQ(outlines, 12 + 4 + 4 + 4);  // rim edges, outer corners, hole edges, inner corners
  // Border pieces hang under the open cells next to the hole, and a hole gets no block layers, so
  // it has no children.
  EXPECT_TRUE(Cell(1, 1)->transform().children().empty());
}

}  // namespace

}  // namespace prismdrop
