// The level flow on a real board: the status actions and the rate prompt, the armed boost and
// the limit top-ups, the end-of-level check, stars and the score bar, the swap's refusals and its
// undo, the touch handling, the countdown and the hint search.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "board/ai.h"
#include "common/gam_state.h"
#include "common/sound_base.h"
#include "engine/core/prefab.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "level/board_test_fixture.h"
#include "level/board_text.h"
#include "level/board_view_camera.h"
#include "level/boost_availability.h"

namespace prismdrop {

namespace {

constexpr const char* kPattern = "0 1 2 3 0\n2 3 0 1 2\n0 1 2 3 0\n2 3 4 1 2\n4 4 2 3 0\n";

class LevelFlow : public BoardTest {
 protected:
  // A 5x5 level of open cells, built, filled and playing, with `layout` placed on it.
  void PlayBoard(const std::string& layout = kPattern, const std::string& limit = "0/20",
                 const std::string& cells = "11 11 11 11 11\n") {
    std::string rows;
    for (int r = 0; r < 5; ++r) rows += cells;
    Load(LevelText(rows, 5, 5, 0, 5, limit));
    engine::GameObject* cameraObj = engine::GameObject::Create("Main Camera");
    cameraObj->tag("MainCamera");
    cameraObj->AddComponent<engine::Camera>();
    // As the game builds a level once the pre-play popup has played.
    lm->GameField->transform().position({0.f, 0.f, 0.f});
    lm->squaresArray.assign(25, SquareRef{});
    lm->gameStatus(GameState::WaitForPopup);
    ASSERT_TRUE(
        RunUntil([&] { return lm->gameStatus() == GameState::Playing && !lm->DragBlocked(); }));
    FitCameraToBoard(*engine::Camera::main(), *lm, 0.6f);
    Place(layout);
  }
  void Place(const std::string& layout) {
    std::vector<std::vector<PieceToken>> tokens;
    std::istringstream lines(layout);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::vector<PieceToken> row;
      std::string error;
      for (std::string w; words >> w;) row.push_back(*ParsePieceToken(w, error));
      tokens.push_back(row);
    }
    std::string error;
    ASSERT_TRUE(PlaceBoard(*lm, tokens, error)) << error;
    RunFrames(1);
    FinishPlacement(*lm);
  }
  // Frames until the board is released and nothing moves.
  bool Settle() {
    return RunUntil([&] {
      return !lm->DragBlocked() && lm->IsAllItemsFallDown() && lm->IsAllDestoyFinished();
    });
  }
  int Count(const std::vector<std::string>& sounds, const std::string& name) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
  }
};

// --- Status actions ---

TEST_F(LevelFlow, RatePromptAfterEveryThirdPreparedLevel) {
  int shown = 0;
  links().rateEvery = 3;
  links().showRate = [&] { ++shown; };
  std::vector<int> shownAfter;
  for (int level = 1; level <= 6; ++level) {
    lm->passLevelCounter(level);
    const int before = shown;
    lm->gameStatus(GameState::Map);
    if (shown > before) shownAfter.push_back(level);
  }
  EXPECT_EQ(shownAfter, (std::vector<int>{3, 6}));
  engine::Settings::SetInt("Rated", 1);
  lm->passLevelCounter(9);
  lm->gameStatus(GameState::Map);
  EXPECT_EQ(shown, 2);
}

TEST_F(LevelFlow, WinStoresBestStarsAndScoreAndGivesALifeBack) {
  struct Row {
    int storedStars, stars, storedScore, score;
    int expectStars, expectScore;
  };
  for (const Row& r :
       {Row{3, 2, 500, 400, 3, 500}, Row{1, 2, 500, 500, 2, 500}, Row{0, 1, 0, 700, 1, 700}}) {
    Reset(1);
    int lives = 0, wins = 0, completes = 0;
    links().addLife = [&](int n) { lives += n; };
    const auto w = LevelManager::OnWin.Subscribe([&] { ++wins; });
    const auto c = LevelManager::OnMenuComplete.Subscribe([&] { ++completes; });
    lm->currentLevel = 12;
    engine::Settings::SetInt("Level.012.StarsCount", r.storedStars);
    engine::Settings::SetInt("Score12", r.storedScore);
    lm->stars = r.stars;
    LevelManager::Score = r.score;
    lm->gameStatus(GameState::Win);
    EXPECT_EQ(engine::Settings::GetInt("Level.012.StarsCount"), r.expectStars);
    EXPECT_EQ(engine::Settings::GetInt("Score12"), r.expectScore);
    EXPECT_EQ(lives, 1);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(completes, 1);
    LevelManager::OnWin.Unsubscribe(w);
    LevelManager::OnMenuComplete.Unsubscribe(c);
  }
  // Losing a life every game: none comes back.
  Reset(1);
  int lives = 0;
  links().addLife = [&](int n) { lives += n; };
  links().losesLifeEveryGame = true;
  lm->gameStatus(GameState::Win);
  EXPECT_EQ(lives, 0);
}

TEST_F(LevelFlow, StatusActions) {
  engine::GameObject* canvas = engine::GameObject::Create("CanvasGlobal");
  for (const char* name : {"MenuFailed", "PreFailed", "MenuComplete"})
    engine::GameObject::Create(name, canvas)->SetActive(false);
  int loses = 0;
  const auto l = LevelManager::OnLose.Subscribe([&] { ++loses; });
  lm->gameStatus(GameState::Pause);
  EXPECT_EQ(engine::Time::timeScale(), 0.f);
  lm->gameStatus(GameState::Playing);
  EXPECT_EQ(engine::Time::timeScale(), 1.f);
  lm->gameStatus(GameState::PreFailed);
  EXPECT_TRUE(engine::GameObject::Find("CanvasGlobal/PreFailed")->activeSelf());
  lm->gameStatus(GameState::GameOver);
  EXPECT_TRUE(engine::GameObject::Find("CanvasGlobal/MenuFailed")->activeSelf());
  EXPECT_EQ(loses, 1);
  LevelManager::OnLose.Unsubscribe(l);
  // A pending test level is prepared at once when the map is shown; while the scene is still
  // being built (no map yet), on the next frame, so that leaving the map can hide it.
  std::vector<GameState> seen;
  links().checkAdsEvents = [&](GameState s) { seen.push_back(s); };
  engine::Settings::SetInt("OpenLevelTest", 1);
  engine::Settings::SetInt("OpenLevel", 1);
  ASSERT_FALSE(lm->LevelsMap);
  lm->gameStatus(GameState::Map);
  EXPECT_EQ(lm->gameStatus(), GameState::Map);
  RunFrames(1);
  EXPECT_EQ(lm->gameStatus(), GameState::PrepareGame);
  EXPECT_EQ(engine::Settings::GetInt("OpenLevelTest"), 0);
  EXPECT_EQ(seen, (std::vector<GameState>{GameState::Map, GameState::PrepareGame}));

  seen.clear();
  lm->LevelsMap = engine::GameObject::Create("LevelsMap");
  engine::Settings::SetInt("OpenLevelTest", 1);
  lm->gameStatus(GameState::Map);
  EXPECT_EQ(seen, (std::vector<GameState>{GameState::Map, GameState::PrepareGame}));
}

// --- Boosts and limits ---

TEST_F(LevelFlow, ExtraMovesAndTimeFollowTheLevelsLimitKind) {
  for (LIMIT kind : {LIMIT::MOVES, LIMIT::TIME}) {
    for (BoostType boost : {BoostType::ExtraMoves, BoostType::ExtraTime}) {
      lm->limitType = kind;
      lm->Limit = 10;
      std::vector<BoostType> spent;
      links().spendBoost = [&](BoostType b) { spent.push_back(b); };
      lm->GameStatus = GameState::Playing;
      lm->ActivatedBoost(boost);
      EXPECT_EQ(lm->Limit, kind == LIMIT::MOVES ? 15 : 40);
      EXPECT_EQ(lm->ActivatedBoost(), BoostType::None);
      EXPECT_EQ(spent, std::vector<BoostType>{boost});
    }
  }
}

TEST_F(LevelFlow, DisarmingSpendsOnlyWhilePlaying) {
  std::vector<BoostType> spent;
  links().spendBoost = [&](BoostType b) { spent.push_back(b); };
  lm->GameStatus = GameState::Playing;
  lm->ActivatedBoost(BoostType::Bomb);
  EXPECT_TRUE(spent.empty());
  lm->ActivatedBoost(BoostType::None);
  EXPECT_EQ(spent, std::vector<BoostType>{BoostType::Bomb});
  lm->ActivatedBoost(BoostType::Hand);
  lm->GameStatus = GameState::PrepareGame;
  lm->ActivatedBoost(BoostType::None);
  EXPECT_EQ(spent.size(), 1u);
}

// Each in-level boost says why it cannot act exactly when the board lacks what it acts on.
TEST_F(LevelFlow, AnInLevelBoostIsUnavailableOnlyWhenTheBoardLacksWhatItActsOn) {
  struct Case {
    const char* name;
    std::string layout, cells;
    const char *bomb, *colour, *hand;
  };
  const std::string bombs = "B B B B B\n", plain = "11 11 11 11 11\n";
  const Case cases[] = {
      {"plain pieces", kPattern, plain, "", "", ""},
      {"only colour bombs and ingredients", bombs + bombs + bombs + bombs + "B I1 B I2 B\n", plain,
       "No piece here can be blown up.", "No plain piece here to repaint.", ""},
      {"every piece caught in a wire", kPattern, "13 13 13 13 13\n", "", "",
       "No two pieces here can swap."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(1);
    PlayBoard(c.layout, "0/20", c.cells);
    EXPECT_EQ(InLevelBoostUnavailable(*lm, BoostType::Bomb), c.bomb);
    EXPECT_EQ(InLevelBoostUnavailable(*lm, BoostType::Random_color), c.colour);
    EXPECT_EQ(InLevelBoostUnavailable(*lm, BoostType::Hand), c.hand);
    for (BoostType always : {BoostType::ExtraMoves, BoostType::ExtraTime})
      EXPECT_EQ(InLevelBoostUnavailable(*lm, always), "");
  }
}

// --- End of level, stars and bar ---

TEST_F(LevelFlow, CheckWinLose) {
  struct Row {
    int limit;
    bool goalDone;
    int score;
    GameState expect;
    int expectLimit;
  };
  const Row rows[] = {
      {3, true, 0, GameState::PreWinAnimations, 3},    // goals met with moves left
      {3, false, 0, GameState::Playing, 3},            // play on
      {0, false, 500, GameState::PreFailed, 0},        // limit used up, a goal open
      {-2, false, 0, GameState::PreFailed, 0},         // below zero is clamped
      {0, true, 100, GameState::PreWinAnimations, 0},  // last move met the goal, 1 star
      {0, true, 50, GameState::PreWinAnimations, 0},   // goal met below the first star: won
  };
  for (const Row& r : rows) {
    lm->GameStatus = GameState::Playing;
    lm->star1 = 100;
    lm->Limit = r.limit;
    LevelManager::Score = r.score;
    TargetObject goal;
    goal.type = Target::COLLECT;
    goal.targetCount = 5;
    goal.countCollected = r.goalDone ? 5 : 2;
    lm->targetObject = {goal};
    lm->CheckWinLose();
    EXPECT_EQ(lm->gameStatus(), r.expect) << r.limit << " " << r.goalDone << " " << r.score;
    EXPECT_EQ(lm->Limit, r.expectLimit);
    lm->StopAllRoutines();
  }
  // No goals at all: the first check with moves left starts the bonus.
  lm->GameStatus = GameState::Playing;
  lm->Limit = 5;
  lm->targetObject.clear();
  lm->CheckWinLose();
  EXPECT_EQ(lm->gameStatus(), GameState::PreWinAnimations);
  lm->StopAllRoutines();
}

TEST_F(LevelFlow, StarsMarksAndBar) {
  engine::Instantiate("Prefabs/Audio/SoundBase");
  RunFrames(1);
  engine::GameObject* marks[3];
  for (int k = 0; k < 3; ++k) {
    marks[k] = engine::GameObject::Create("star" + std::to_string(k + 1));
    marks[k]->SetActive(false);
  }
  lm->star1Anim = marks[0];
  lm->star2Anim = marks[1];
  lm->star3Anim = marks[2];
  lm->star1 = 100;
  lm->star2 = 200;
  lm->star3 = 300;
  std::vector<float> bar;
  links().updateScoreBar = [&](float f) { bar.push_back(f); };
  world().ClearSounds();
  LevelManager::Score = 150;
  lm->CheckStars();
  lm->UpdateBar();
  EXPECT_EQ(lm->stars, 1);
  EXPECT_TRUE(marks[0]->activeSelf());
  EXPECT_FALSE(marks[1]->activeSelf());
  // Past the second and third threshold at once: both marks, one sound each for the new ones.
  LevelManager::Score = 320;
  lm->CheckStars();
  lm->UpdateBar();
  EXPECT_EQ(lm->stars, 3);
  EXPECT_TRUE(marks[1]->activeSelf() && marks[2]->activeSelf());
  const auto sounds = world().playedSounds();
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_FLOAT_EQ(bar[0], 0.5f);
  EXPECT_FLOAT_EQ(bar[1], 1.f);  // capped at a full bar
  EXPECT_EQ(Count(sounds, "getStarIngr"), 3);
  // Stars never go down; a level without a third threshold shows a full bar, not garbage.
  LevelManager::Score = 0;
  lm->star3 = 0;
  lm->CheckStars();
  lm->UpdateBar();
  EXPECT_EQ(lm->stars, 3);
  EXPECT_FLOAT_EQ(bar.back(), 1.f);
}

TEST_F(LevelFlow, CountdownTicksWhilePlayingAndStopsInPause) {
  PlayBoard(kPattern, "1/30");
  const int first = lm->Limit;
  ASSERT_TRUE(RunUntil([&] { return lm->Limit != first; }, 70));  // one tick: the second begins
  const int start = lm->Limit;
  EXPECT_EQ(start, first - 1);
  world().RunSeconds(2.5f);
  EXPECT_EQ(lm->Limit, start - 2);
  lm->gameStatus(GameState::Pause);  // scaled time stands still: so does the countdown
  world().RunSeconds(3.f);
  EXPECT_EQ(lm->Limit, start - 2);
  lm->gameStatus(GameState::Playing);
  world().RunSeconds(1.f);
  EXPECT_EQ(lm->Limit, start - 3);
}

// --- The swap ---

TEST_F(LevelFlow, UndoneSwapCostsNothingAndPlaysWrongMatch) {
  engine::Instantiate("Prefabs/Audio/SoundBase");
  PlayBoard();
  world().ClearSounds();
  Item* a = PieceAt(0, 0);
  Item* b = PieceAt(1, 0);
  a->SwitchDirection({-0.5f, 0.f, 0.f});  // finger moved right
  EXPECT_TRUE(lm->DragBlocked());
  RunFrames(14);                // 0.2 s there
  EXPECT_EQ(PieceAt(0, 0), a);  // the cell links are back
  ASSERT_TRUE(Settle());
  EXPECT_EQ(PieceAt(0, 0), a);
  EXPECT_EQ(PieceAt(1, 0), b);
  EXPECT_TRUE(a->backMove);
  EXPECT_EQ(lm->Limit, 20);
  EXPECT_EQ(lm->moveID, 0);
  EXPECT_FALSE(lm->DragBlocked());
  EXPECT_EQ(Count(world().playedSounds(), "wrongMatch"), 1);
}

TEST_F(LevelFlow, SmallOrDiagonalFingerMotionsChooseNothing) {
  PlayBoard();
  Item* a = PieceAt(2, 2);
  a->dragThis = true;
  a->SwitchDirection({0.1f, 0.f, 0.f});  // not more than 0.1: wait
  EXPECT_TRUE(a->dragThis);
  EXPECT_EQ(a->switchDirection, engine::Vector3{});
  EXPECT_FALSE(lm->DragBlocked());
  a->SwitchDirection({0.3f, -0.3f, 0.f});  // exactly diagonal: the drag is cancelled
  EXPECT_FALSE(a->dragThis);
  EXPECT_FALSE(lm->DragBlocked());
  // Toward the board edge: no neighbour, the drag ends.
  Item* corner = PieceAt(0, 0);
  corner->dragThis = true;
  corner->SwitchDirection({0.5f, 0.f, 0.f});
  EXPECT_FALSE(corner->dragThis);
  EXPECT_FALSE(lm->DragBlocked());
}

TEST_F(LevelFlow, WiredPiecesAreNeitherPickedUpNorSwappedWith) {
  PlayBoard(kPattern, "0/20", "11 11 13 11 11\n");
  Item* wired = PieceAt(2, 1);
  Item* beside = PieceAt(1, 1);
  ASSERT_EQ(Cell(2, 1)->type, SquareTypes::WIREBLOCK);
  world().TapAtWorld(wired->transform().position());
  EXPECT_FALSE(wired->dragThis);
  beside->dragThis = true;
  beside->SwitchDirection({-0.5f, 0.f, 0.f});
  EXPECT_FALSE(beside->dragThis);
  EXPECT_FALSE(lm->DragBlocked());
  EXPECT_EQ(PieceAt(2, 1), wired);
}

TEST_F(LevelFlow, LineOfFourMarksTheDraggedPieceAlongTheSwap) {
  // Row 2 reads 4 4 1 4: the 4 below the gap, dragged up, makes a line of four.
  PlayBoard("0 1 2 3 0\n2 3 0 1 2\n4 4 1 4 3\n2 3 4 1 2\n0 1 2 3 0\n");
  // The 4 at (2,3) goes up into row 2: 4 4 4 4 horizontally, by a vertical motion.
  Item* mover = PieceAt(2, 3);
  mover->SwitchDirection({0.f, -0.5f, 0.f});  // finger moved up
  RunFrames(13);
  EXPECT_EQ(mover->NextType(), ItemsTypes::VERTICAL_STRIPPED);
  EXPECT_EQ(mover->moveDirection.x, 0.f);
  EXPECT_NE(mover->moveDirection.y, 0.f);
  EXPECT_EQ(lm->lastDraggedItem().get(), mover);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(lm->moveID, 1);
}

TEST_F(LevelFlow, CollectedPiecesFlyToTheirGoalIconAndTheLastFlightEndsTheLevel) {
  PlayBoard();
  engine::GameObject* icon = engine::GameObject::Create("goal icon");
  icon->transform().position({5.f, 8.f, 0.f});
  TargetObject goal;
  goal.type = Target::COLLECT;
  goal.color = 4;
  goal.targetCount = 3;
  goal.guiObj = icon;
  lm->targetObject = {goal};
  PieceAt(2, 3)->SwitchDirection({0.f, 0.5f, 0.f});  // down: 4 4 4 in the bottom row
  ASSERT_TRUE(RunUntil([&] { return lm->ingredientFly(); }, 120));
  // Three pieces collected, three copies in the air.
  const auto flying = [] {
    int n = 0;
    for (engine::GameObject* obj : engine::GameObject::RootObjects())
      n += obj->name() == "flyingItem" ? 1 : 0;
    return n;
  };
  RunFrames(10);  // each destroyed piece reports itself as its destruction runs
  EXPECT_EQ(lm->targetObject[0].countCollected, 3);
  EXPECT_EQ(flying(), 3);
  // Each flight lasts 0.8 to 1.25 s and removes its copy.
  ASSERT_TRUE(RunUntil([&] { return flying() == 0; }, 120));
  EXPECT_FALSE(lm->ingredientFly());
  // The goal is met with moves left: the end bonus starts.
  EXPECT_TRUE(RunUntil([&] { return lm->gameStatus() == GameState::PreWinAnimations; }, 120));
}

// --- Touch handling ---

TEST_F(LevelFlow, TouchPicksUpAPieceAndRaisesOnStartPlay) {
  PlayBoard();
  int started = 0;
  const auto s = LevelManager::OnStartPlay.Subscribe([&] { ++started; });
  Item* piece = PieceAt(3, 3);
  world().TouchDownAtWorld(piece->transform().position());
  RunFrames(1);
  EXPECT_TRUE(piece->dragThis);
  EXPECT_EQ(piece->deltaPos, engine::Vector3{});
  world().TouchUpAtWorld(piece->transform().position());
  RunFrames(1);
  EXPECT_FALSE(piece->dragThis);
  EXPECT_EQ(started, 1);
  // While the board is blocked a touch picks up nothing.
  lm->DragBlocked(true);
  world().TapAtWorld(piece->transform().position());
  EXPECT_FALSE(piece->dragThis);
  LevelManager::OnStartPlay.Unsubscribe(s);
}

// --- Hints ---

TEST_F(LevelFlow, HintSearchShowsTheMoveAndAsksForAReshuffleWhenThereIsNone) {
  PlayBoard();
  ASSERT_TRUE(AI::THIS);
  world().RunSeconds(2.5f);
  ASSERT_TRUE(AI::THIS->tipItem);
  EXPECT_EQ(AI::THIS->tipItem.get(), PieceAt(2, 3));
  EXPECT_EQ(AI::THIS->vDirection, (engine::Vector3{0.f, -1.f, 0.f}));
  EXPECT_EQ(AI::THIS->GetCombine().size(), 3u);
  EXPECT_TRUE(AI::THIS->gotTip);
  // A board without a move: the level engine reshuffles.
  Place("0 1 2 3 0\n2 3 0 1 2\n0 1 2 3 0\n2 3 0 1 2\n0 1 2 3 0\n");
  EXPECT_TRUE(RunUntil([&] { return lm->gameStatus() == GameState::RegenLevel; }, 300));
}

}  // namespace

}  // namespace prismdrop
