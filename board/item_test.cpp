// Pieces: the neighbour colour rule, ingredients and time-bonus markers of new pieces, the drop
// with its landing, and the diagonal slide.
#include "level/board_test_fixture.h"

#include <algorithm>

#include "common/sound_base.h"
#include "engine/audio/audio_backend.h"

namespace prismdrop {

namespace {

using ItemRules = BoardTest;

TEST_F(ItemRules, GenColorAvoidsLeftRightAndBelow) {
  Load(LevelText("11 11 11\n11 11 11\n", 3, 2, 0, 5));
  BuildAndFill();
  PieceAt(0, 0)->SetColor(0);
  PieceAt(2, 0)->SetColor(1);
  PieceAt(1, 1)->SetColor(2);
  // The middle piece at (1, 0) now has colour 0 on its left, 1 on its right and 2 below, so of the
  // five colours only 3 and 4 may be drawn.
  Item* middle = PieceAt(1, 0);
  std::set<int> seen;
  // Two colours are possible, so a hundred draws make it practically certain that both turn up;
  // the exact set comparison below then also fails on a forbidden colour.
  for (int i = 0; i < 100; ++i) {
    middle->GenColor(-1, false);
    seen.insert(middle->color());
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4}));
  // The level manager keeps the colour generated last, so it must match the piece after the loop.
  EXPECT_EQ(lm->lastRandColor, middle->color());
  // Excluding one more leaves a single colour.
  for (int i = 0; i < 20; ++i) {
    // Here 3 is the excepted colour; together with 0, 1 and 2 from the neighbours it leaves only
    // 4.
    middle->GenColor(3, false);
    EXPECT_EQ(middle->color(), 4);
  }
}

TEST_F(ItemRules, PiecesAreNamedAndShowTheirColour) {
  Load(LevelText("11 11\n", 2, 1));
  BuildAndFill();
  Item* piece = PieceAt(0, 0);
  EXPECT_EQ(piece->gameObject().name(), "item " + std::to_string(piece->id().index));
  // A colour doubles as the index into the piece's sprite list, which is why a plain piece's
  // picture can be checked this way.
  EXPECT_EQ(piece->sprRenderer->sprite, piece->items[static_cast<std::size_t>(piece->color())]);
  piece->SetColor(kBombColor);  // a bomb keeps its picture
  EXPECT_EQ(piece->color(), kBombColor);
}

TEST_F(ItemRules, IngredientsAppearAboveTheExitCellsOnly) {
  // The exit of a column is its lowest cell that is not a hole.
  struct Case {
    std::string rows;
    std::vector<CellPos> exits;
  };
  // In the second board column 1 has a hole at row 2, so its exit is row 1; column 2 has holes at
  // rows 1 and 2, so its exit is row 0. That leaves three cells for ingredients, against six on
  // the full board.
  const Case cases[] = {
      {"11 11 11\n11 11 11\n11 11 11\n", {{0, 2}, {1, 2}, {2, 2}}},
      {"11 11 11\n11 11 00\n11 00 00\n", {{0, 2}, {1, 1}, {2, 0}}},
  };
  for (const Case& k : cases) {
    Reset(1);
    // Level 4's list has two ingredient goals; with Limit 1 every test passes.
    Load(LevelText(k.rows, 3, 3, 2, 5, "0/1") + "COLLECT COUNT 20/20\nCOLLECT ITEMS 1/2\n", 4);
    // The goals are raised far above the number of cells, so that the limit on ingredients in
    // play, tested separately below, can't stop them before each candidate cell is filled.
    for (TargetObject& goal : lm->targetObject) goal.targetCount = 100;
    BuildAndFill();
    int ingredients = 0;
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) {
        Item* piece = PieceAt(c, r);
        // Holes hold no piece, so they are skipped before the null check.
        if (Cell(c, r)->type == SquareTypes::NONE) continue;
        ASSERT_NE(piece, nullptr);
        if (std::find(k.exits.begin(), k.exits.end(), CellPos{c, r}) != k.exits.end()) {
          EXPECT_EQ(piece->currentType, ItemsTypes::NONE) << k.rows << c << "," << r;
        } else {
          ++ingredients;
          EXPECT_EQ(piece->currentType, ItemsTypes::INGREDIENT) << k.rows << c << "," << r;
          EXPECT_EQ(piece->color(), kIngredientColor);
          EXPECT_EQ(piece->gameObject().name(), "ingredient_1000");
          EXPECT_EQ(piece->sprRenderer->sprite.name(), "ingredient2");  // the later goal wins
        }
      }
    }
    EXPECT_EQ(lm->GetIngredientsCount("ingredient2"), ingredients);
  }
}

TEST_F(ItemRules, IngredientsStopWhenEnoughAreInPlay) {
  Load(LevelText("11 11 11\n11 11 11\n11 11 11\n", 3, 3, 2, 5, "0/1") +
           "COLLECT COUNT 1\nCOLLECT ITEMS 1\n",
       4);
  // With a single goal left and a count of 2, only two of the six cells above the exits may
  // receive an ingredient, although the chance passes each time.
  lm->targetObject.resize(1);
  lm->targetObject[0].targetCount = 2;
  BuildAndFill();
  EXPECT_EQ(lm->GetIngredientsCount("ingredient1"), 2);
}

int TimeMarkers(BoardTest& t, LevelManager* lm) {
  int n = 0;
  // Slots without a piece are skipped; a marker is recognised by its child object's name.
  for (const auto& item : lm->GetItems())
    if (item && item->gameObject().FindChild("5sec")) ++n;
  (void)t;
  return n;
}

TEST_F(ItemRules, TimeBonusMarkersOnlyOnTimedLevels) {
  std::string rows;
  for (int r = 0; r < 12; ++r) rows += "11 11 11 11 11 11 11 11 11 11 11 11\n";
  Load(LevelText(rows, 12, 12, 0, 5, "0/25"));
  BuildAndFill();
  EXPECT_EQ(TimeMarkers(*this, lm), 0);
  Reset(5);
  Load(LevelText(rows, 12, 12, 0, 5, "1/60"));
  BuildAndFill();
  // 144 pieces at 1 in 28: some carry a marker, far from all.
  const int markers = TimeMarkers(*this, lm);
  // The average is 144 / 28, about 5 markers, so the upper bound of 30 leaves a wide margin for
  // random variation.
  EXPECT_GT(markers, 0);
  EXPECT_LT(markers, 30);
}

TEST_F(ItemRules, ADropAcceleratesAndLandsWithASound) {
  auto& audio = engine::Audio::SetBackend(nullptr);
  (void)audio;
  engine::Instantiate("Prefabs/Audio/SoundBase");
  Load(LevelText("11\n11\n11\n11\n", 1, 4));
  BuildAndFill();
  ASSERT_NE(engine::Audio::recorder(), nullptr);
  // Forgets whatever was played while the board was built, so the count of one below belongs to
  // the landing alone.
  engine::Audio::recorder()->Clear();
  Item* piece = PieceAt(0, 0);
  // The piece is lifted 3 units but stays assigned to its cell, so it falls back to where it
  // started.
  piece->transform().position(piece->transform().position() + engine::Vector3{0.f, 3.f, 0.f});
  piece->StartFalling();
  EXPECT_TRUE(piece->falling);
  std::vector<float> ys;
  // The cap of 60 frames ends the loop even if the piece never lands; the check after it then
  // reports the failure.
  for (int i = 0; i < 60 && piece->falling; ++i) {
    RunFrames(1);
    ys.push_back(piece->transform().position().y);
  }
  EXPECT_FALSE(piece->falling);
  // The comparisons below read ys[0] to ys[3].
  ASSERT_GE(ys.size(), 4u);
  // Each step covers more ground than the one before.
  EXPECT_GT(ys[0] - ys[1] + 1e-4f, 0.f);
  // ys[0] is already the height after one frame, so this compares the movement of the fourth frame
  // with that of the second.
  EXPECT_GT((ys[2] - ys[3]), (ys[0] - ys[1]) - 1e-4f);
  EXPECT_NEAR(piece->transform().position().y, Cell(0, 0)->Position().y, 1e-4);
  EXPECT_EQ(engine::Audio::recorder()->played().size(), 1u);

  // A drop of 0.4 units snaps without a sound.
  engine::Audio::recorder()->Clear();
  piece->transform().position(piece->transform().position() + engine::Vector3{0.f, 0.4f, 0.f});
  piece->StartFalling();
  // No frame has run since StartFalling, so a short drop must be over by the time the call
  // returns.
  EXPECT_FALSE(piece->falling);
  EXPECT_TRUE(engine::Audio::recorder()->played().empty());
}

TEST_F(ItemRules, DiagonalSlidesPreferDownRight) {
  Load(LevelText("11 11 11\n11 11 11\n", 3, 2));
  BuildAndFill();
  const auto empty = [&](int c, int r) {
    engine::Destroy(&PieceAt(c, r)->gameObject());
    // Clearing the handle makes the cell empty for the next call, whenever the engine carries out
    // the destruction.
    Cell(c, r)->item.reset();
  };
  empty(0, 1);
  empty(2, 1);
  Item* middle = PieceAt(1, 0);
  EXPECT_TRUE(middle->GetNearEmptySquares());
  EXPECT_EQ(PieceAt(2, 1), middle);  // down-right first, and only one slide
  // The left gap must stay open: one call moves the piece once, even with both diagonals free.
  EXPECT_FALSE(Cell(0, 1)->item);
}

TEST_F(ItemRules, EdgePiecesSlideInwardOnly) {
  struct Case {
    CellPos piece, gap;
  };
  // On a 2x2 board: the last column slides down-left, column 0 down-right.
  for (const Case& c : {Case{{1, 0}, {0, 1}}, Case{{0, 0}, {1, 1}}}) {
    Reset(2);
    Load(LevelText("11 11\n11 11\n", 2, 2));
    BuildAndFill();
    engine::Destroy(&PieceAt(c.gap.col, c.gap.row)->gameObject());
    Cell(c.gap.col, c.gap.row)->item.reset();
    Item* piece = PieceAt(c.piece.col, c.piece.row);
    EXPECT_TRUE(piece->GetNearEmptySquares());
    EXPECT_EQ(PieceAt(c.gap.col, c.gap.row), piece);
    EXPECT_FALSE(Cell(c.piece.col, c.piece.row)->item);
    // Nothing is free any more: a second call does nothing.
    Item* other = PieceAt(1 - c.piece.col, 0);
    // The one empty cell is now beside this piece in the top row, and a slide only goes to the row
    // below. In the first case the piece is at (0, 0), the gap at (1, 0), and its diagonal (1, 1)
    // is taken.
    EXPECT_FALSE(other->GetNearEmptySquares());
  }
}

TEST_F(ItemRules, LeftAndTopNeighbourPieces) {
  Load(LevelText("11 11\n11 11\n", 2, 2));
  BuildAndFill();
  EXPECT_EQ(PieceAt(1, 1)->GetLeftItem(), PieceAt(0, 1));
  EXPECT_EQ(PieceAt(1, 1)->GetTopItem(), PieceAt(1, 0));
  // The corner piece has neither neighbour, and the lookups must give null instead of reaching
  // outside the board.
  EXPECT_EQ(PieceAt(0, 0)->GetLeftItem(), nullptr);
  EXPECT_EQ(PieceAt(0, 0)->GetTopItem(), nullptr);
}

}  // namespace

}  // namespace prismdrop
