// The whole game from the player's side: the shipped scenes and data, the real game server
// embedded on SQLite in the data folder, every step a tap, a drag or a key (nothing is drawn: the
// UI is laid out for a 540 x 960 screen). One journey: the start screen signs in, the missions
// panel pays the daily reward and the boost shop sells a stripe for it (the server's ledger holds
// both), the map opens level 1, the bot plays it to a win, the complete popup's Next reports the
// result and opens level 2, which is lost after buying more moves once; then the game is closed and
// started again, and the lives, the restore timer, the progress on the map and the gems are as they
// were left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/game_layers.h"
#include "board/square.h"
#include "common/gam_state.h"
#include "economy/init_script.h"
#include "economy/wall_clock.h"
#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/settings.h"
#include "engine/graphics/button.h"
#include "engine/graphics/graphic.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/ui_input.h"
#include "engine/testing/test_world.h"
#include "level/autoplay_policy.h"
#include "level/level_manager.h"
#include "map/map_level.h"
#include "net/game_messages.h"
#include "server/storage/store.h"
#include "session/android_api.h"
#include "session/sign_in_sequence.h"
#include "tests/game_run_fixture.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace {

using engine::GameObject;
using engine::testing::TestWorld;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr engine::Vector2 kScreen{540, 960};
constexpr engine::Vector2 kStartScreenPlay{270, 710};

LevelManager& Level() {
  return *LevelManager::THIS;
}

bool Shown(const std::string& path) {
  GameObject* obj = GameObject::Find(path);
  return obj && obj->activeInHierarchy();
}

// The screen point (origin top-left) at the centre of the UI element at `path`, as the UI is
// laid out and drawn now (the UI's view has its origin bottom-left). Throws when it is not drawn.
engine::Vector2 ScreenCentreOf(const std::string& path) {
  GameObject& target = TestWorld::Get(path);
  const engine::PixelSize surface{static_cast<int>(kScreen.x), static_cast<int>(kScreen.y)};
  for (const engine::UiDrawItem& item : engine::CollectUi(surface, true)) {
    if (&item.graphic->gameObject() != &target) continue;
    const engine::Rect rect = target.GetComponent<engine::RectTransform>()->rect();
    const engine::Vector2 view = item.localToView.TransformPoint(rect.center());
    return {view.x, kScreen.y - view.y};
  }
  throw std::runtime_error("\"" + path + "\" is not drawn");
}

class GameJourneyTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    UseShippedAssets();
    prismdrop::RegisterGameLayerComponents(engine::ComponentRegistry::Instance());
    WallClock::Use(clock_);
  }
  void TearDown() override {
    GameRunFixture::TearDown();
    WallClock::Reset();
  }

  // Runs frames until `done` holds; false after `seconds` of game time.
  bool RunUntil(const std::function<bool()>& done, float seconds = 30.0f) {
    for (int i = 0; i < static_cast<int>(seconds / sim::kFrame); ++i) {
      if (done()) return true;
      world().RunFrames(1, sim::kFrame);
    }
    return done();
  }

  // Starts the game as the program does (embedded server, start scene), presses Play and waits
  // for the map.
  void StartGameAndSignIn() {
    StartGame(dataDir());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([] { return AndroidAPI::isLogIn; }, 5.0f)) << LogText();
    world().Tap(kStartScreenPlay);
    ASSERT_TRUE(RunUntil([] {
      return engine::SceneManager::activeSceneName() == "game" && LevelManager::THIS &&
             Level().gameStatus() == GameState::Map;
    })) << LogText();
    world().RunSeconds(1.0f);  // the map settles on the open level
  }

  static MapLevel& MapButton(int level) {
    return *TestWorld::Get("LevelsMap/Levels/Level" + std::to_string(level))
                .GetComponent<MapLevel>();
  }

  // Taps the UI button at `path` where it is drawn, once its popup has finished opening.
  void TapButton(const std::string& path) {
    world().RunSeconds(1.0f);
    const engine::Vector2 at = ScreenCentreOf(path);
    ASSERT_EQ(engine::UiInput::ButtonFor(engine::UiInput::RaycastUI(at)),
              TestWorld::Get(path).GetComponent<engine::Button>())
        << path << " is covered at " << at.x << "," << at.y;
    world().Tap(at);
    RunFramesUntilAnswered();  // the server calls the tap made are answered on later frames
  }

  static bool BoardQuiet() {
    LevelManager& lm = Level();
    return lm.gameStatus() != GameState::Playing ||
           (!lm.DragBlocked() && !lm.ingredientFly() && lm.IsAllItemsFallDown() &&
            lm.IsAllDestoyFinished());
  }

  // Drags the piece the bot chooses one cell over, as a finger does, and waits for the board.
  // While the level moves on by itself (the end-of-level show, a reshuffle) it only waits.
  void PlayOneMove() {
    ASSERT_TRUE(RunUntil(BoardQuiet)) << LogText();
    if (Level().gameStatus() != GameState::Playing) {
      world().RunSeconds(0.25f);
      return;
    }
    const auto move = sim::ChooseMove(Level());
    if (!move) {
      world().RunSeconds(0.5f);  // no swap stands: the board is reshuffled
      return;
    }
    const engine::Vector3 from = Level().GetSquare(move->col, move->row, false)->Position();
    ASSERT_TRUE(sim::DragFinger(world(), from, sim::NeighbourPoint(Level(), from, move->dir)));
    ASSERT_TRUE(RunUntil(BoardQuiet)) << LogText();
  }

  // Plays until the status is one of `ends`; a failure naming the status after 600 steps.
  ::testing::AssertionResult PlayUntil(std::initializer_list<GameState> ends) {
    for (int steps = 0; steps < 600; ++steps) {
      for (GameState end : ends)
        if (Level().gameStatus() == end) return ::testing::AssertionSuccess();
      PlayOneMove();
      if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure();
    }
    return ::testing::AssertionFailure() << "still " << GameStateName(Level().gameStatus())
                                         << " with " << Level().Limit << " left\n"
                                         << LogText();
  }

  // The wall clock stands at the journey's start until the test moves it.
  FixedWallClock clock_{
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now())};
};

TEST_F(GameJourneyTest, WinLoseQuitAndComeBack) {
  engine::Settings::SetInt("DeveloperKeys", 1);  // L: the level's limit becomes 1
  engine::Settings::Save();

  // --- First run: a new player. ---
  StartGameAndSignIn();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_THAT(log.texts(), Contains("Register success : true"));
  EXPECT_FALSE(MapButton(1).IsLocked);
  EXPECT_TRUE(MapButton(2).IsLocked);
  const uint32_t signedInGems = GamState::G_Gems;

  // The daily reward from the missions panel, then a stripe from the boost shop of level 1's
  // popup: the session shows the server's record after each, and the reward is never lost.
  TapButton("LevelsMap/MapCanvas/Missions");
  ASSERT_TRUE(RunUntil([] { return Shown("CanvasGlobal/Missions"); }, 3.0f)) << LogText();
  ASSERT_TRUE(GameMessages::GameMission.has_value());
  const auto dailyReward =
      static_cast<uint32_t>(GameMessages::GameMission->daily_login().mission().reward());
  TapButton("CanvasGlobal/Missions/Image/MissionTxt1/MissionPrizeBtn");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(GamState::G_Gems, signedInGems + dailyReward);
  TapButton("CanvasGlobal/Missions/Image/Close");
  ASSERT_TRUE(RunUntil([] { return !Shown("CanvasGlobal/Missions"); }, 3.0f));
  ASSERT_TRUE(world().TapAtWorld(MapButton(1).transform().position()));
  ASSERT_TRUE(RunUntil([] { return Shown("CanvasGlobal/MenuPlay"); }, 3.0f));
  TapButton("CanvasGlobal/MenuPlay/Image/Boost2");  // no stripes yet: the shop opens
  ASSERT_TRUE(RunUntil([] { return Shown("CanvasGlobal/BoostShop"); }, 3.0f)) << LogText();
  TapButton("CanvasGlobal/BoostShop/Image/BuyBoost1");
  ASSERT_TRUE(RunUntil([] { return !Shown("CanvasGlobal/BoostShop"); }, 3.0f)) << LogText();
  EXPECT_EQ(GamState::Item_Stripes, 1u);
  const uint32_t startGems = GamState::G_Gems;
  const uint32_t stripePrice = signedInGems + dailyReward - startGems;
  EXPECT_GT(stripePrice, 0u);
  {
    // The server's own ledger, read from its file: the reward, then the purchase, nothing else.
    const auto store = prismdrop::server::OpenStore("sqlite:" + connection_->databasePath());
    const auto user = std::stoll(engine::Settings::GetString(kUserIdKey, ""));
    std::vector<std::tuple<std::string, std::string, int64_t, int64_t>> ledger;
    for (const auto& entry : store->ListLedger(user)) {
      if (entry.reason == "starting") continue;
      ledger.emplace_back(entry.counter, entry.reason, entry.delta, entry.balance_after);
    }
    using Entry = std::tuple<std::string, std::string, int64_t, int64_t>;
    EXPECT_THAT(ledger,
                ::testing::ElementsAre(
                    Entry{"coin_a", "mission:daily_login", dailyReward, signedInGems + dailyReward},
                    Entry{"coin_a", "update_user_data", -int64_t{stripePrice}, startGems},
                    Entry{"item_b", "update_user_data", 1, 1}));
    EXPECT_EQ(store->GetEconomy(user).coin_a, GamState::G_Gems);
  }
  ASSERT_GE(startGems, static_cast<uint32_t>(GamState::LifePize)) << "enough gems to go on once";

  // Level 1: the tutorial shows the first move; the bot plays the level to a win.
  TapButton("CanvasGlobal/MenuPlay/Image/Play");
  ASSERT_TRUE(RunUntil([] { return Level().gameStatus() == GameState::Playing; })) << LogText();
  EXPECT_EQ(Level().currentLevel, 1);
  ASSERT_TRUE(PlayUntil({GameState::Win}));
  const int stars = Level().stars;
  EXPECT_GE(stars, 1) << "a won level has at least one star";
  ASSERT_TRUE(RunUntil([] { return Shown("CanvasGlobal/MenuComplete"); }, 5.0f));
  world().RunSeconds(3.0f);  // the stars and the score count up
  TapButton("CanvasGlobal/MenuComplete/Image/Next");
  ASSERT_FALSE(HasFatalFailure());
  world().RunSeconds(1.0f);
  EXPECT_THAT(log.texts(), Contains(HasSubstr("checkResult1/")));
  EXPECT_THAT(log.texts(), Contains(HasSubstr("SetStageInfoReply")));
  EXPECT_EQ(Level().gameStatus(), GameState::Map);
  EXPECT_EQ(MapButton(1).StarsCount, stars) << "the stars on the map";
  EXPECT_FALSE(MapButton(2).IsLocked);
  // The server's record holds the result.
  const User::UserData record = connection_->api().GetUserInfo().data();
  ASSERT_EQ(record.stagelist_size(), 1);
  EXPECT_EQ(record.stagelist(0).stagenum(), 1u);
  EXPECT_EQ(static_cast<int>(record.stagelist(0).star_count()), stars);

  // Level 2, opened by Next: out of moves, more moves bought with gems, out of moves again and
  // given up.
  ASSERT_TRUE(Shown("CanvasGlobal/MenuPlay")) << "Next opens the next level's popup";
  TapButton("CanvasGlobal/MenuPlay/Image/Play");
  ASSERT_TRUE(RunUntil([] { return Level().gameStatus() == GameState::Playing; })) << LogText();
  EXPECT_EQ(Level().currentLevel, 2);
  world().PressKey(engine::KeyCode::L);
  ASSERT_TRUE(PlayUntil({GameState::PreFailed, GameState::Win}));
  ASSERT_EQ(Level().gameStatus(), GameState::PreFailed);
  TapButton("CanvasGlobal/PreFailed/Buy");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunUntil([] { return Level().gameStatus() == GameState::Playing; }, 5.0f));
  EXPECT_EQ(GamState::G_Gems, startGems - static_cast<uint32_t>(GamState::LifePize));
  world().PressKey(engine::KeyCode::L);
  ASSERT_TRUE(PlayUntil({GameState::PreFailed, GameState::GameOver, GameState::Win}));
  if (Level().gameStatus() == GameState::PreFailed)
    TapButton("CanvasGlobal/PreFailed/Banner/GiveUp");
  ASSERT_TRUE(RunUntil([] { return Shown("CanvasGlobal/MenuFailed"); }, 5.0f)) << LogText();
  TapButton("CanvasGlobal/MenuFailed/Image/Close");
  ASSERT_TRUE(RunUntil([] { return Level().gameStatus() == GameState::Map; }, 5.0f));
  EXPECT_EQ(MapButton(2).StarsCount, 0);

  // Two lives short: the restore timer runs while the game is open.
  InitScript::lifes(3);
  world().RunSeconds(5.0f);
  const float timerAtQuit = InitScript::RestLifeTimer;
  EXPECT_GT(timerAtQuit, 0.0f);
  const uint32_t gemsAtQuit = GamState::G_Gems;
  QuitGame();

  // --- Second run, two minutes later: the same player. ---
  clock_.Advance(std::chrono::seconds(120));
  log.Clear();
  StartGameAndSignIn();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_THAT(log.texts(), Contains("Login success : true"));
  EXPECT_EQ(InitScript::lifes(), 3);
  EXPECT_NEAR(InitScript::RestLifeTimer, timerAtQuit - 120.0f, 2.0f)
      << "the timer went on while the game was closed";
  EXPECT_EQ(GamState::G_Gems, gemsAtQuit);
  EXPECT_EQ(MapButton(1).StarsCount, stars);
  EXPECT_FALSE(MapButton(2).IsLocked);
  EXPECT_TRUE(MapButton(3).IsLocked);
}

}  // namespace

}  // namespace prismdrop
