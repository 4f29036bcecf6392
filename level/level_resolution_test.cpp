// The resolution of the board: cycles, scores and praise words, the queued removals, the
// double colour-bomb sweeps, the explosion pool, score texts, colour conversion, the reshuffle of
// a board without moves; falling through holes, past solid blocks, ingredients leaving, thriving
// growth; and scripted runs on dense boards that must end quiet, full and without a line.
#include <set>

#include "board/item.h"
#include "engine/core/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/graphics/text.h"
#include "level/resolution_test_support.h"

namespace prismdrop {

namespace {

using Resolution = ResolutionTest;

// --- Cycles and scores ---

TEST_F(Resolution, OneLineOfThreeScoresThirtyWithoutPraise) {
  PlainBoard(5, 5);
  Paint({"RRR"});
  ASSERT_EQ(lm->GetMatches().size(), 1u);
  ASSERT_TRUE(Resolve());
  EXPECT_EQ(LevelManager::Score, 30);
  EXPECT_EQ(ActiveGratzWords(), 0);
  EXPECT_EQ(lm->latstMatchColor(), -1);
  EXPECT_FALSE(lm->DragBlocked());
  ExpectQuietAndFull();
}

TEST_F(Resolution, AThreeCycleCascadeShowsOnePraiseWord) {
  Board({"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
         "10 10 10 10 10"});
  // Cycle 1 clears the orange column; its fall lines up three reds in the bottom row, whose
  // fall then lines up three yellows.
  Paint({"RGBYP", "BYPRG", "RRGBY", "OBYPR", "OYYGB", "ORRYP"});
  ASSERT_EQ(lm->GetMatches().size(), 1u);
  ASSERT_TRUE(Resolve());
  EXPECT_GE(LevelManager::Score, 90);
  EXPECT_EQ(ActiveGratzWords(), 1);
  ExpectQuietAndFull();
}

TEST_F(Resolution, ACycleWithOnlyQueuedPiecesDestroysThem) {
  PlainBoard(5, 5);
  ASSERT_TRUE(lm->GetMatches().empty());
  Item* queued = PieceAt(2, 2);
  engine::ObjectRef obj(&queued->gameObject());
  lm->DestroyAnyway(queued);
  ASSERT_TRUE(Resolve());
  EXPECT_FALSE(obj);
  EXPECT_TRUE(lm->destroyAnyway().empty());
  EXPECT_EQ(LevelManager::Score, 10);
  ExpectQuietAndFull();
}

TEST_F(Resolution, ARowOfFiveLeavesAColourBombOnTheDraggedPiece) {
  PlainBoard(6, 5);
  Paint({"", "", "", "", "GGGGG"});
  lm->SetLastSwap(PieceAt(2, 4), PieceAt(2, 3));
  ASSERT_TRUE(Resolve());
  Item* bomb = PieceAt(2, 4);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->currentType, ItemsTypes::BOMB);
  EXPECT_EQ(bomb->color(), kBombColor);
  EXPECT_FALSE(lm->lastDraggedItem());
  ExpectQuietAndFull();
}

TEST_F(Resolution, SetTypeByColorConvertsOrQueuesEveryPieceOfTheColour) {
  PlainBoard(5, 5);
  std::vector<Item*> reds;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c)
      if (PieceAt(c, r)->color() == 0) reds.push_back(PieceAt(c, r));
  lm->SetTypeByColor(0, ItemsTypes::HORIZONTAL_STRIPPED);
  RunFrames(40);
  std::set<ItemsTypes> kinds;
  for (Item* p : reds) kinds.insert(p->currentType);
  for (ItemsTypes k : kinds)
    EXPECT_TRUE(k == ItemsTypes::HORIZONTAL_STRIPPED || k == ItemsTypes::VERTICAL_STRIPPED);
  EXPECT_TRUE(lm->destroyAnyway().empty());
  lm->SetTypeByColor(1, ItemsTypes::NONE);
  int greens = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) greens += PieceAt(c, r)->color() == 1;
  EXPECT_EQ(static_cast<int>(lm->destroyAnyway().size()), greens);
}

// --- Double colour bomb ---

TEST_F(Resolution, TheLongerDoubleBombSweepResolvesWhenItEnds) {
  struct Case {
    int cols, col;
    float sweepSeconds;  // columns of the longer sweep x 0.3 s
  };
  for (const Case& k : {Case{9, 4, 1.5f}, Case{9, 5, 1.5f}, Case{8, 4, 1.2f}, Case{9, 0, 2.7f}}) {
    Reset(1);
    PlainBoard(k.cols, 3);
    MakeSpecial(PieceAt(k.col, 1), ItemsTypes::BOMB);
    MakeSpecial(PieceAt(0, 2), ItemsTypes::INGREDIENT);
    lm->DestroyDoubleBomb(k.col);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(PieceAt(k.col, r), nullptr) << "first column at once";
    world().RunSeconds(k.sweepSeconds - 0.1f);
    EXPECT_EQ(lm->resolutionsRunning(), 0) << k.cols << "/" << k.col;
    world().RunSeconds(0.2f);
    EXPECT_EQ(lm->resolutionsRunning(), 1) << k.cols << "/" << k.col;
    ASSERT_TRUE(RunUntilQuiet());
    ExpectQuietAndFull();
  }
}

// --- Effects owned by the level engine ---

TEST_F(Resolution, TheExplosionPoolHasTwentyAndRefillsAfterASecond) {
  PlainBoard(3, 3);
  std::set<engine::GameObject*> got;
  for (int i = 0; i < LevelManager::kExplPoolSize; ++i) got.insert(lm->GetExplFromPool());
  EXPECT_EQ(got.size(), 20u);
  EXPECT_EQ(got.count(nullptr), 0u);
  EXPECT_EQ(lm->GetExplFromPool(), nullptr) << "the 21st request";
  world().RunSeconds(1.1f);
  EXPECT_NE(lm->GetExplFromPool(), nullptr);
}

TEST_F(Resolution, ScorePopupsTakeTheColourOfThePieceWhenThereIsOne) {
  PlainBoard(3, 3);
  engine::GameObject* canvas = engine::GameObject::Find("CanvasScore");
  ASSERT_NE(canvas, nullptr);
  const auto newest = [&]() -> engine::Text* {
    auto children = canvas->transform().children();
    return children.back()->gameObject().GetComponentInChildren<engine::Text>(true);
  };
  lm->PopupScore(10, {0, 0, 0}, 2);
  ASSERT_NE(newest(), nullptr);
  EXPECT_EQ(newest()->text, "10");
  EXPECT_EQ(newest()->color(), lm->scoresColors[2]);
  EXPECT_EQ(newest()->outlineColor, lm->scoresColorsOutline[2]);
  lm->PopupScore(100, {0, 0, 0}, 7);  // beyond the six colours: the template's colours stay
  EXPECT_EQ(newest()->text, "100");
  EXPECT_EQ(newest()->color(), engine::Color::white());
  lm->PopupScore(100, {0, 0, 0}, -1);  // a negative colour is clamped to 0
  EXPECT_EQ(newest()->color(), lm->scoresColors[0]);
  EXPECT_EQ(LevelManager::Score, 210);
  world().RunSeconds(0.4f);
  EXPECT_EQ(canvas->transform().children().size(), 1u) << "only the praise words stay";
}

TEST_F(Resolution, NoMovesReshufflesOnlyDuringPlay) {
  PlainBoard(5, 5);
  lm->GameStatus = GameState::Pause;
  lm->NoMatches();
  RunFrames(90);
  EXPECT_EQ(lm->gameStatus(), GameState::Pause);
  lm->GameStatus = GameState::Playing;
  engine::ObjectRef old(&PieceAt(0, 0)->gameObject());
  lm->NoMatches();
  EXPECT_EQ(lm->gameStatus(), GameState::RegenLevel);
  ASSERT_TRUE(RunUntil([&] { return lm->gameStatus() == GameState::Playing; }, 300));
  RunFrames(90);
  EXPECT_FALSE(old) << "the plain pieces were replaced";
  ExpectQuietAndFull();
}

// --- Pieces the level engine converts or removes ---

TEST_F(Resolution, PreLevelBoostsConvertAtMostThePlainPiecesThereAre) {
  Board({"10 10", "00 00"});
  lm->BoostStriped = 3;
  std::vector<BoostType> spent;
  links().spendBoost = [&](BoostType b) { spent.push_back(b); };
  lm->SetPreBoosts();
  links().spendBoost = nullptr;
  EXPECT_EQ(lm->BoostStriped, 0);
  EXPECT_EQ(spent, std::vector<BoostType>{BoostType::Stripes});
  RunFrames(40);
  for (int c = 0; c < 2; ++c) {
    const ItemsTypes kind = PieceAt(c, 0)->currentType;
    EXPECT_TRUE(kind == ItemsTypes::VERTICAL_STRIPPED || kind == ItemsTypes::HORIZONTAL_STRIPPED);
    EXPECT_TRUE(PieceAt(c, 0)->boost);
  }
}

TEST_F(Resolution, AHitSolidLayerFliesOffSpinning) {
  Board({"10 14 10", "10 10 10"});
  engine::GameObject* layer = Cell(1, 0)->block.back().get();
  ASSERT_NE(layer, nullptr);
  lm->DestroyAnyway(PieceAt(0, 0));
  lm->FindMatches();
  ASSERT_TRUE(RunUntil([&] { return Cell(1, 0)->type == SquareTypes::EMPTY; }, 120));
  auto* spin = layer->GetComponent<engine::Animator>();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->currentState(), "BrickRotate");
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_NE(PieceAt(1, 0), nullptr) << "pieces fall into the freed cell";
  ExpectQuietAndFull();
}

// --- Falling and refill ---

TEST_F(Resolution, PiecesFallPastHolesAndSolidBlocksSlideInBelowThem) {
  // Column 1 has a hole or a solid block in row 2 (or row 1); its bottom piece is removed.
  struct Case {
    const char* name;
    std::vector<std::string> codes;
    int fromRow, toRow;  // the piece that starts at (1, fromRow) ends at (1, toRow)
  };
  const Case cases[] = {
      {"a hole", {"10 10 10", "10 10 10", "10 00 10", "10 10 10", "10 10 10"}, 1, 3},
      // Under a solid block nothing drops from the top; (1, 2) is filled by a diagonal slide.
      {"a solid block", {"10 10 10", "10 14 10", "10 10 10", "10 10 10", "10 10 10"}, 2, 3},
  };
  for (const Case& k : cases) {
    Reset(1);
    Board(k.codes);
    Item* moving = PieceAt(1, k.fromRow);
    lm->DestroyAnyway(PieceAt(1, 4));
    ASSERT_TRUE(Resolve()) << k.name;
    EXPECT_EQ(PieceAt(1, k.toRow), moving) << k.name;
    ExpectQuietAndFull();
  }
}

TEST_F(Resolution, AnIngredientInTheBottomRowLeaves) {
  PlainBoard(4, 4);
  Item* ingredient = PieceAt(2, 3);
  MakeSpecial(ingredient, ItemsTypes::INGREDIENT);
  ingredient->color(kIngredientColor);
  engine::ObjectRef obj(&ingredient->gameObject());
  ASSERT_TRUE(Resolve());
  EXPECT_FALSE(obj);
  ExpectQuietAndFull();
}

TEST_F(Resolution, AThrivingBlockGrowsUnlessOneWasHit) {
  struct Case {
    const char* name;
    int destroyCol, destroyRow;  // the piece the move removes
    int thrivingAfter;
  };
  for (const Case& k : {Case{"far from it", 4, 0, 2}, Case{"next to it", 1, 4, 0}}) {
    Reset(1);
    Board(
        {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "17 10 10 10 10"});
    lm->DestroyAnyway(PieceAt(k.destroyCol, k.destroyRow));
    ASSERT_TRUE(Resolve()) << k.name;
    int thriving = 0;
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) thriving += Cell(c, r)->type == SquareTypes::THRIVING;
    EXPECT_EQ(thriving, k.thrivingAfter) << k.name;
    EXPECT_FALSE(lm->thrivingBlockDestroyed);
    if (k.thrivingAfter == 2) {
      EXPECT_EQ(Cell(0, 3)->type, SquareTypes::THRIVING) << "next to the first thriving block";
    }
  }
}

TEST_F(Resolution, TheBottomRowSkipsHoles) {
  Board({"10 10 10", "10 10 10", "00 10 10"});
  const auto bottom = lm->GetBottomRow();
  ASSERT_EQ(bottom.size(), 3u);
  EXPECT_EQ(bottom[0], Cell(0, 1));
  EXPECT_EQ(bottom[1], Cell(1, 2));
}

// --- Scripted runs on dense boards ---

TEST_F(Resolution, DenseBoardsResolveQuietFullAndWithoutALine) {
  struct Case {
    uint64_t seed;
    std::vector<std::string> codes;
  };
  const std::vector<std::string> open9(9, "10 10 10 10 10 10 10 10 10");
  std::vector<std::string> obstacles = open9;
  obstacles[2] = "10 10 14 10 10 10 00 10 10";
  obstacles[5] = "10 17 10 10 21 21 10 00 10";
  for (const Case& k : {Case{3, open9}, Case{11, open9}, Case{5, obstacles}}) {
    Reset(k.seed);
    Board(k.codes, 4);
    // Three colours at random: the board is full of lines, long ones and crossings included.
    int lines = 0;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) SetColour(c, r, engine::Random::Range(0, 3));
    lines = static_cast<int>(lm->GetMatches().size());
    ASSERT_GE(lines, 4) << k.seed;
    ASSERT_TRUE(Resolve(20000)) << k.seed;
    ExpectQuietAndFull();
    EXPECT_GT(LevelManager::Score, 100) << k.seed;
  }
}

}  // namespace

}  // namespace prismdrop
