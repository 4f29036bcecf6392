// The first level's tutorial on real boards: shown once the hint search has found a move on level
// 1, the hand sliding over that move, dismissed by the first touch, not shown again in the same
// run, never on other levels.
#include "presentation/tutorial_manager.h"

#include <algorithm>

#include "board/ai.h"
#include "engine/core/prefab.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/board_test_fixture.h"
#include "presentation/hand_tutorial.h"
#include "presentation/presentation_components.h"

namespace prismdrop {

namespace {

class TutorialTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    static const bool registered = [] {
      RegisterPresentationComponents(engine::ComponentRegistry::Instance());
      return true;
    }();
    (void)registered;
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag("MainCamera");
    cam->transform().position({0.f, 0.f, -10.f});
    cam->AddComponent<engine::Camera>()->orthographicSize = 10.f;
    if (!AI::THIS) engine::GameObject::Create("AI")->AddComponent<AI>();
    engine::GameObject* obj = engine::Instantiate("Prefabs/Tutorial/TutorialManager");
    ASSERT_NE(obj, nullptr);
    manager = obj->GetComponent<TutorialManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->tutorial);
    hand = manager->tutorial->GetComponentInChildren<HandTutorial>(true);
    ASSERT_NE(hand, nullptr);
  }

  // Prepares the shipped level as the game does, starts play and runs until the hint search has
  // found its move (and one frame more).
  void Play(int level) {
    PlayLevel(level);
    if (lm->gameStatus() != GameState::Playing) lm->gameStatus(GameState::Playing);
    ASSERT_TRUE(RunUntil([this] { return HintOnBoard(); }, 300));
    RunFrames(1);
  }

  // The hint search has a move whose pieces stand on the board just built.
  bool HintOnBoard() const {
    if (!AI::THIS || AI::THIS->GetCombine().empty()) return false;
    for (const ItemRef& piece : AI::THIS->GetCombine()) {
      const Square* cell = piece ? piece->square.get() : nullptr;
      if (!cell || lm->GetSquare(cell->col, cell->row) != cell) return false;
    }
    return true;
  }
  bool PanelShown() const { return manager->tutorial->activeSelf(); }
  static int CellOrder(const ItemRef& piece) {
    return piece->square->GetComponent<engine::SpriteRenderer>()->sortingOrder;
  }
  static int PieceOrder(const ItemRef& piece) { return piece->sprRenderer->sortingOrder; }

  // A touch on empty space well away from the board during play.
  void TouchOffBoard() {
    ASSERT_TRUE(world().TouchDownAtWorld({-40.f, 40.f, 0.f}));
    RunFrames(1);
    ASSERT_TRUE(world().TouchUpAtWorld({-40.f, 40.f, 0.f}));
    RunFrames(1);
  }

  TutorialManager* manager = nullptr;
  HandTutorial* hand = nullptr;
};

TEST_F(TutorialTest, LevelOneShowsTheHintedSwapAboveThePanel) {
  Play(1);
  ASSERT_TRUE(PanelShown());
  ASSERT_EQ(manager->items.size(), 3u);
  for (const ItemRef& piece : manager->items) {
    ASSERT_TRUE(piece);
    EXPECT_EQ(CellOrder(piece), 4);
    EXPECT_EQ(PieceOrder(piece), 6);
  }
  // Ordered from the farthest from the first hinted piece to the nearest.
  const engine::Vector3 first = AI::THIS->GetCombine().front()->transform().position();
  float previous = 1e9f;
  for (const ItemRef& piece : manager->items) {
    const float d = engine::Vector3::Distance(piece->transform().position(), first);
    EXPECT_LE(d, previous + 1e-4f);
    previous = d;
  }
  // Pieces outside the hint stay at their normal order.
  int others = 0;
  for (const ItemRef& piece : lm->GetItems()) {
    if (!piece ||
        std::find(manager->items.begin(), manager->items.end(), piece) != manager->items.end())
      continue;
    EXPECT_EQ(PieceOrder(piece), 2);
    ++others;
  }
  EXPECT_GT(others, 0);
}

TEST_F(TutorialTest, TheHandSlidesOneCellFromThePieceToMoveAgainAndAgain) {
  Play(1);
  ASSERT_TRUE(PanelShown());
  const engine::Vector3 tip = AI::THIS->tipItem->transform().position();
  const engine::Vector3 start = tip + HandTutorial::kStartOffset;
  const engine::Vector3 dir = AI::THIS->vDirection;
  ASSERT_NEAR(dir.magnitude(), 1.f, 1e-4f);
  // One physics step per frame; the slide takes one second for one unit.
  float along = 0.f, farthest = 0.f;
  bool restarted = false;
  for (int step = 1; step <= 80; ++step) {
    world().RunFrames(1, 0.02f);
    const engine::Vector3 p = hand->transform().position();
    const engine::Vector3 off{p.x - start.x, p.y - start.y, 0.f};
    const float now = off.x * dir.x + off.y * dir.y;
    EXPECT_NEAR(off.x * dir.y - off.y * dir.x, 0.f, 1e-3f) << "off the line at step " << step;
    EXPECT_FLOAT_EQ(p.z, 0.f);
    if (step == 25) {
      EXPECT_NEAR(now, 0.5f, 0.05f);
    }
    if (now < along - 0.5f) restarted = true;
    farthest = std::max(farthest, now);
    along = now;
  }
  EXPECT_NEAR(farthest, 1.f, 1e-3f);
  EXPECT_TRUE(restarted);
}

TEST_F(TutorialTest, TheFirstTouchEndsItForTheRun) {
  Play(1);
  ASSERT_TRUE(PanelShown());
  const std::vector<ItemRef> hinted = manager->items;
  TouchOffBoard();
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(manager->showed);
  for (const ItemRef& piece : hinted) {
    EXPECT_EQ(CellOrder(piece), 0);
    EXPECT_EQ(PieceOrder(piece), 2);
  }
  // A second touch changes nothing more.
  hinted[0]->sprRenderer->sortingOrder = 9;
  TouchOffBoard();
  EXPECT_EQ(PieceOrder(hinted[0]), 9);
  EXPECT_FALSE(PanelShown());

  // Level 1 played again in the same run: no tutorial.
  lm->gameStatus(GameState::Map);
  Play(1);
  EXPECT_FALSE(PanelShown());
  for (const ItemRef& piece : AI::THIS->GetCombine()) EXPECT_EQ(PieceOrder(piece), 2);
  RunFrames(60);
  EXPECT_FALSE(PanelShown());
}

TEST_F(TutorialTest, LeavingLevelOneUntouchedHidesThePanelUntilLevelOneIsPlayedAgain) {
  Play(1);
  ASSERT_TRUE(PanelShown());
  lm->gameStatus(GameState::Map);  // paused and given up without a touch on the board
  EXPECT_FALSE(PanelShown()) << "the panel would cover the map";
  EXPECT_FALSE(manager->showed);
  RunFrames(30);
  EXPECT_FALSE(PanelShown());
  Play(1);
  EXPECT_TRUE(PanelShown()) << "not dismissed yet, so it teaches the move again";
}

TEST_F(TutorialTest, OtherLevelsShowNothingAndTouchesChangeNoOrder) {
  Play(2);
  RunFrames(30);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(manager->items.empty());
  TouchOffBoard();
  EXPECT_FALSE(manager->showed);
  for (const ItemRef& piece : lm->GetItems()) {
    if (piece) {
      EXPECT_EQ(PieceOrder(piece), 2);
    }
  }

  // Level 1 after another level: the hint of the old board is not taken for the new one.
  lm->gameStatus(GameState::Map);
  Play(1);
  ASSERT_TRUE(PanelShown());
  for (const ItemRef& piece : manager->items) {
    ASSERT_TRUE(piece);
    EXPECT_EQ(PieceOrder(piece), 6);
  }
}

}  // namespace

}  // namespace prismdrop
