// The level flow through the popups: play, pause, the offer to continue, the complete popup.
#include <gtest/gtest.h>

#include <memory>

#include "common/gam_state.h"
#include "economy/game_shop_catalogue.h"
#include "economy/init_script.h"
#include "economy/life_shop.h"
#include "engine/core/animator.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/button.h"
#include "engine/graphics/image.h"
#include "engine/graphics/text.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/test_server_api.h"
#include "ui/notice.h"
#include "ui/ui_test_fixture.h"

namespace prismdrop {

namespace {

class PopupFlowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadGameAtLevel(1);
  }
  // A level being played on a moves level with `limit` moves left.
  void Playing(int limit) {
    lm().limitType = LIMIT::MOVES;
    lm().Limit = limit;
    lm().gameStatus(GameState::Playing);
  }
};

TEST_F(PopupFlowTest, PlayWithALifePreparesTheLevelAndMovesTheSessionToGame) {
  InitScript::lifes(1);
  Show("CanvasGlobal/MenuPlay");
  Call("CanvasGlobal/MenuPlay", "Play");
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuPlay"));
  EXPECT_EQ(GamState::getState(), State("S_GAME"));
  EXPECT_EQ(lm().gameStatus(), GameState::PrepareGame);
  EXPECT_TRUE(IsShown("Canvas/PrePlay"));
  EXPECT_EQ(InitScript::lifes(), 0) << "starting a level takes a life (a win gives it back)";
  // The targets popup's opening ends: the board is built.
  RunSeconds(2.0f);
  EXPECT_FALSE(IsShown("Canvas/PrePlay"));
  EXPECT_NE(lm().gameStatus(), GameState::PrepareGame);
}

TEST_F(PopupFlowTest, PlayWithoutLivesOpensTheLifeShopInstead) {
  InitScript::lifes(0);
  Show("CanvasGlobal/MenuPlay");
  Call("CanvasGlobal/MenuPlay", "Play");
  EXPECT_TRUE(IsShown("CanvasGlobal/LiveShop"));
  EXPECT_EQ(lm().gameStatus(), GameState::Map);
  EXPECT_EQ(GamState::getState(), State("S_IDLE"));
}

TEST_F(PopupFlowTest, PauseStopsTimeAndPlayResumes) {
  Playing(10);
  lm().Level->SetActive(true);
  Object("Canvas/Boosts/Strip/Pause").GetComponent<engine::Button>()->Press();
  RunSeconds(0.5f);
  ASSERT_TRUE(IsShown("CanvasGlobal/MenuPause")) << "the level screen's pause button";
  EXPECT_EQ(lm().gameStatus(), GameState::Pause);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  Call("CanvasGlobal/MenuPause", "Play");
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuPause"));
  EXPECT_EQ(lm().gameStatus(), GameState::Playing);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// Its X closes the pause popup as Resume does: a status that nothing leaves would freeze the
// level for good.
TEST_F(PopupFlowTest, ClosingThePausePopupResumesPlay) {
  Playing(10);
  lm().gameStatus(GameState::Pause);
  Show("CanvasGlobal/MenuPause");
  Call("CanvasGlobal/MenuPause", "CloseMenu");
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuPause"));
  EXPECT_EQ(lm().gameStatus(), GameState::Playing);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(PopupFlowTest, RateUsShowsOnlyWithAStoreAddressAndStoresNothingWithout) {
  ASSERT_TRUE(InitScript::Instance);
  InitScript::Instance->RateURL.clear();
  Show("CanvasGlobal/Settings");
  EXPECT_FALSE(Object("CanvasGlobal/Settings/Image/Rate").activeSelf());
  Call("CanvasGlobal/Settings", "GoRate");
  EXPECT_EQ(engine::Settings::GetInt("Rated", 0), 0) << "nothing opened, nothing rated";
  Object("CanvasGlobal/Settings").SetActive(false);
  InitScript::Instance->RateURL = "https://example.org/rate";
  Show("CanvasGlobal/Settings");
  EXPECT_TRUE(Object("CanvasGlobal/Settings/Image/Rate").activeSelf());
}

TEST_F(PopupFlowTest, EscapeClosesAMapPopupWithoutQuittingButNotPause) {
  lm().gameStatus(GameState::Map);
  GamState::setState(State("S_MENU"));
  Show("CanvasGlobal/Settings");
  world().PressKey(engine::KeyCode::Escape);
  EXPECT_FALSE(IsShown("CanvasGlobal/Settings"));
  EXPECT_EQ(GamState::getState(), State("S_IDLE")) << "closing a menu returns to idle";
  EXPECT_FALSE(engine::Application::isQuitRequested()) << "the press closed the popup only";
  Show("CanvasGlobal/GemsShop");  // a shop closes on the press itself
  world().PressKey(engine::KeyCode::Escape);
  EXPECT_FALSE(IsShown("CanvasGlobal/GemsShop"));
  EXPECT_FALSE(engine::Application::isQuitRequested()) << "the press closed the shop only";
  world().PressKey(engine::KeyCode::Escape);
  EXPECT_TRUE(engine::Application::isQuitRequested()) << "Back on the bare map quits";

  Playing(10);
  Show("CanvasGlobal/MenuPause");
  world().PressKey(engine::KeyCode::Escape);
  EXPECT_TRUE(IsShown("CanvasGlobal/MenuPause"));
}

TEST_F(PopupFlowTest, LevelPopupShowsTheStoredStars) {
  struct Case {
    int stored;
    int shown;
  };
  for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{4, 0}}) {
    engine::Settings::SetInt("Level.001.StarsCount", c.stored);
    Show("CanvasGlobal/MenuPlay", 0.1f);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(IsShown("CanvasGlobal/MenuPlay/Image/Star" + std::to_string(i)), i <= c.shown)
          << "stored " << c.stored << ", star " << i;
    Object("CanvasGlobal/MenuPlay").SetActive(false);
  }
}

// A level whose file does not load is refused with a notice: its popup does not open, so it
// can never be played on the board of the level before.
TEST_F(PopupFlowTest, ALevelThatDoesNotLoadIsRefusedWithANotice) {
  engine::Settings::SetInt("OpenLevel", 999);
  Show("CanvasGlobal/MenuPlay", 0.1f);
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuPlay"));
  EXPECT_EQ(Notice::CurrentText(), "Level 999 cannot be played: its level file does not load.");
  EXPECT_EQ(lm().gameStatus(), GameState::Map);
  RunSeconds(Notice::kShowSeconds + 0.5f);
  EXPECT_EQ(Notice::CurrentText(), "") << "the notice goes after a while";
}

// --- The offer to continue ---

class ContinueOfferTest : public PopupFlowTest {
 protected:
  void OpenOffer(unsigned gems) {
    Playing(0);
    GamState::G_Gems = gems;
    RunFrames(1);  // the wallet mirrors the gems
    lm().gameStatus(GameState::PreFailed);
    Show("CanvasGlobal/PreFailed", 0.6f);  // the banner halts and waits for the player
  }
  engine::Animator& Banner() {
    return *Object("CanvasGlobal/PreFailed").GetComponent<engine::Animator>();
  }
};

TEST_F(ContinueOfferTest, BuyingWithExactlyTwelveGemsAddsMovesAndPlaysOn) {
  OpenOffer(12);
  ASSERT_EQ(Banner().speed(), 0.0f);
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(GamState::G_Gems, 0u);
  EXPECT_EQ(lm().Limit, lm().ExtraFailedMoves);
  EXPECT_EQ(lm().gameStatus(), GameState::Playing);
  RunSeconds(1.0f);
  EXPECT_FALSE(IsShown("CanvasGlobal/PreFailed")) << "the banner ran out";
  EXPECT_NE(lm().gameStatus(), GameState::GameOver) << "moves are left, the level goes on";
}

// Continuing counts only once the server has the purchase: with the server unreachable the
// offer charges nothing, adds no moves, says so and keeps waiting; a press once it answers again
// continues the level.
TEST_F(ContinueOfferTest, AnOfferTheServerNeverGotChargesNothingAndKeepsWaiting) {
  testing_server::FakeGameServer server;
  const std::unique_ptr<ServerApi> api = testing_server::OpenServerApi(server.address());
  server.AcceptUploads();
  server.UpdateUserData.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "outage");
  OpenOffer(30);
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(GamState::G_Gems, 30u);
  EXPECT_EQ(lm().Limit, 0);
  EXPECT_EQ(Banner().speed(), 0.0f) << "the offer keeps waiting";
  EXPECT_EQ(Notice::CurrentText(), kNothingChargedNotice);

  server.UpdateUserData.status = grpc::Status::OK;
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(GamState::G_Gems, 18u);
  EXPECT_EQ(lm().Limit, lm().ExtraFailedMoves);
  EXPECT_EQ(lm().gameStatus(), GameState::Playing);
}

TEST_F(ContinueOfferTest, TheOfferShowsItsPriceAndTheButtonIsPressedOnce) {
  lm().FailedCost = 0;  // the engine's own figure; the button shows what buying costs
  OpenOffer(30);
  EXPECT_EQ(Object("CanvasGlobal/PreFailed/Buy/Price").GetComponent<engine::Text>()->text, "12");
  const auto words = [this](const std::string& path) {
    return Object("CanvasGlobal/PreFailed/" + path).GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(words("Banner/Title"), "Out of moves!");
  EXPECT_EQ(words("Buy/Label"), "+5 moves");
  auto& buy = *Object("CanvasGlobal/PreFailed/Buy").GetComponent<engine::Button>();
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_FALSE(buy.interactable);
  EXPECT_EQ(GamState::G_Gems, 18u);
  RunSeconds(1.0f);
  // The next offer, on a timed level, shows the time picture and a pressable button.
  lm().limitType = LIMIT::TIME;
  lm().Limit = 0;
  lm().gameStatus(GameState::PreFailed);
  Show("CanvasGlobal/PreFailed", 0.6f);
  EXPECT_TRUE(buy.interactable);
  EXPECT_EQ(Object("CanvasGlobal/PreFailed/Buy/Extra").GetComponent<engine::Image>()->sprite.name(),
            "ExtraTime");
  EXPECT_EQ(words("Banner/Title"), "Out of time!");
  EXPECT_EQ(words("Buy/Label"), "+30 seconds");
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(lm().Limit, lm().ExtraFailedSecs);
}

// The continue is priced by the shop catalogue's "continue" entry, which the server judges by,
// not by the life refill's price (equal today, separate settings).
TEST_F(ContinueOfferTest, TheOfferShowsAndChargesTheCataloguesContinuePrice) {
  GamState::LifePize = 99;
  const int price = *ContinuePrice();
  OpenOffer(30);
  EXPECT_EQ(Object("CanvasGlobal/PreFailed/Buy/Price").GetComponent<engine::Text>()->text,
            std::to_string(price));
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(GamState::G_Gems, 30u - static_cast<uint32_t>(price));
  EXPECT_EQ(lm().gameStatus(), GameState::Playing);
}

TEST_F(ContinueOfferTest, BuyingBeforeTheBannerHaltsDoesNothing) {
  Playing(0);
  GamState::G_Gems = 40;
  RunFrames(1);
  lm().gameStatus(GameState::PreFailed);
  Show("CanvasGlobal/PreFailed", 0.1f);
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(GamState::G_Gems, 40u);
  EXPECT_EQ(lm().Limit, 0);
}

TEST_F(ContinueOfferTest, TooFewGemsBuysNothing) {
  OpenOffer(11);
  Call("CanvasGlobal/PreFailed", "BuyFailed", "Buy");
  EXPECT_EQ(GamState::G_Gems, 11u);
  EXPECT_EQ(lm().Limit, 0);
  EXPECT_EQ(Banner().speed(), 0.0f) << "the offer still stands";
  EXPECT_TRUE(IsShown("CanvasGlobal/GemsShop")) << "the gem shop opens, as the boost shop does";
}

TEST_F(ContinueOfferTest, GivingUpEndsTheLevel) {
  OpenOffer(50);
  Call("CanvasGlobal/PreFailed", "GiveUp");
  RunSeconds(1.0f);
  EXPECT_EQ(lm().gameStatus(), GameState::GameOver);
  EXPECT_EQ(GamState::G_Gems, 50u);
  EXPECT_FALSE(IsShown("CanvasGlobal/PreFailed"));
}

// --- Level complete ---

TEST_F(PopupFlowTest, ScoreCountsUpInStepsOf500) {
  LevelManager::Score = 1200;
  Show("CanvasGlobal/MenuComplete", 0.0f);
  auto& score = *Object("CanvasGlobal/MenuComplete/Image/Score").GetComponent<engine::Text>();
  std::vector<std::string> shown;
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    if (shown.empty() || shown.back() != score.text) shown.push_back(score.text);
  }
  // The text the template starts with ("0") is the first value counted as well.
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "500", "1000", "1200"}));
}

TEST_F(PopupFlowTest, CompletePopupShowsTheEarnedStarsOneByOne) {
  lm().stars = 2;
  Show("CanvasGlobal/MenuComplete", 0.4f);
  EXPECT_TRUE(IsShown("CanvasGlobal/MenuComplete/Image/Star1"));
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuComplete/Image/Star2"));
  RunSeconds(0.6f);
  EXPECT_TRUE(IsShown("CanvasGlobal/MenuComplete/Image/Star2"));
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuComplete/Image/Star3"));
}

// Next and the popup's X leave alike: to the next level's popup, the result reported and the
// session idle again.
TEST_F(PopupFlowTest, NextGoesToTheNextLevelsPopupAndReportsTheResult) {
  for (const char* leave : {"Next", "CloseMenu"}) {
    SCOPED_TRACE(leave);
    engine::Settings::SetInt("OpenLevel", 1);
    lm().LoadLevel();
    Object("CanvasGlobal/MenuPlay").SetActive(false);
    world().log().Clear();
    GamState::setState(State("S_RESULT"));
    LevelManager::Score = 3450;
    lm().stars = 3;
    Show("CanvasGlobal/MenuComplete");
    Call("CanvasGlobal/MenuComplete", leave);
    EXPECT_EQ(lm().gameStatus(), GameState::Map);
    EXPECT_EQ(engine::Settings::GetInt("OpenLevel"), 2);
    EXPECT_EQ(lm().currentLevel, 2);
    EXPECT_TRUE(IsShown("CanvasGlobal/MenuPlay"));
    EXPECT_FALSE(IsShown("CanvasGlobal/MenuComplete"));
    EXPECT_TRUE(world().log().Contains("checkResult1/3450/3/"));
    EXPECT_EQ(GamState::getState(), State("S_IDLE"));
  }
}

TEST_F(PopupFlowTest, ClosingTheCompletePopupOfTheLastLevelOpensNoPopup) {
  world().RunFrames(1);
  LoadGame(1);
  lm().LoadLevel();
  Show("CanvasGlobal/MenuComplete");
  Call("CanvasGlobal/MenuComplete", "CloseMenu");
  EXPECT_EQ(lm().gameStatus(), GameState::Map);
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuPlay"));
}

TEST_F(PopupFlowTest, FailedPopupReturnsToTheMap) {
  Playing(0);
  lm().gameStatus(GameState::GameOver);
  Show("CanvasGlobal/MenuFailed");
  GamState::setState(State("S_GAME"));
  Call("CanvasGlobal/MenuFailed", "CloseMenu");
  EXPECT_EQ(lm().gameStatus(), GameState::Map);
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuFailed"));
  EXPECT_EQ(GamState::getState(), State("S_IDLE")) << "the map's levels and buttons work again";
}

TEST_F(PopupFlowTest, SoundSwitchFlipsTheEffectsAndStoresIt) {
  engine::Settings::SetInt("Sound", 1);
  Show("CanvasGlobal/Settings");
  EXPECT_FALSE(IsShown("CanvasGlobal/Settings/Image/Sound/SoundOff"));
  Call("CanvasGlobal/Settings", "SoundOff");
  EXPECT_TRUE(IsShown("CanvasGlobal/Settings/Image/Sound/SoundOff"));
  EXPECT_EQ(engine::Settings::GetInt("Sound", 1), 0);
  EXPECT_FALSE(InitScript::sound);
  Call("CanvasGlobal/Settings", "SoundOff");
  EXPECT_EQ(engine::Settings::GetInt("Sound", 0), 1);
  EXPECT_TRUE(InitScript::sound);
}

TEST_F(PopupFlowTest, OpeningAPopupHidesItsVideoButton) {
  Show("CanvasGlobal/MenuPlay");
  engine::GameObject& video = Object("CanvasGlobal/MenuPlay/Image/Video");
  EXPECT_FALSE(video.activeSelf());
  auto* rewarded = video.GetComponent<RewardedButton>();
  ASSERT_NE(rewarded, nullptr);
  EXPECT_EQ(rewarded->type, RewardedAdsType::GetGoOn);
}

TEST_F(PopupFlowTest, LevelPopupClearsThePreLevelBoostChoice) {
  lm().BoostColorfullBomb = 1;
  lm().BoostStriped = 5;
  Show("CanvasGlobal/MenuPlay");
  EXPECT_EQ(lm().BoostColorfullBomb, 0);
  EXPECT_EQ(lm().BoostStriped, 0);
}

TEST_F(PopupFlowTest, OpeningPlaysTheSwishAndClosingTheClick) {
  Show("CanvasGlobal/BoostInfo");
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"swish0"}));
  Call("CanvasGlobal/BoostInfo", "CloseMenu");
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"click", "swish1"}));
}

// --- Again: the object that outlives the reload ---

class RestartLevelTest : public UiTest {
 protected:
  // The level runs in a scene of another name, so that "again" asks for a scene that does not
  // exist and the test makes the reload itself.
  void SetUp() override {
    UiTest::SetUp();
    LoadGame(4, "again");
  }
  // Reloads a scene "game" with a level engine and the wallet, as "again" does.
  void Reload() {
    const std::string scene = R"({"objects": [
      {"prefab": "Prefabs/Board/level_manager"},
      {"name": "CanvasGlobal", "components": [{"type": "Canvas"}],
       "children": [{"prefab": "Prefabs/LiveShop", "active": false}]},
      {"name": "Wallet", "components": [{"type": "InitScript"}]}]})";
    ASSERT_TRUE(world().LoadScene(scene, "game"));
    RunFrames(2);
  }
  static engine::GameObject* Holder() { return engine::GameObject::Find("RestartLevel"); }
};

// "Again" plays the same level again (with a new life), and game time runs again even when it
// was pressed on the pause popup.
TEST_F(RestartLevelTest, WithALifeTheSameLevelStartsAgain) {
  InitScript::lifes(2);
  engine::Settings::SetInt("OpenLevel", 3);
  engine::Time::timeScale(0.0f);
  Call("CanvasGlobal/MenuFailed", "Again");
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  RunFrames(1);
  ASSERT_NE(Holder(), nullptr) << "the helper waits for the reloaded scene";
  // The pause popup, pressed while still opening, pauses the level after "again".
  engine::Time::timeScale(0.0f);
  Reload();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the new level's preparation runs";
  EXPECT_TRUE(world().log().Contains("restart"));
  EXPECT_EQ(Holder(), nullptr) << "the helper removes itself";
  EXPECT_EQ(lm().gameStatus(), GameState::PrepareGame);
  EXPECT_EQ(lm().currentLevel, 3);
  EXPECT_EQ(GamState::getState(), GamState::StateNumber("S_GAME"));
  EXPECT_EQ(InitScript::lifes(), 1);
}

TEST_F(RestartLevelTest, WithoutLivesTheLifeShopOpens) {
  Call("CanvasGlobal/MenuFailed", "Again");
  InitScript::lifes(0);
  engine::Settings::SetInt("Lauched", 1);  // not a first run: the lives stay at 0
  engine::Settings::SetInt("Lifes", 0);
  Reload();
  EXPECT_TRUE(IsShown("CanvasGlobal/LiveShop"));
  EXPECT_EQ(lm().gameStatus(), GameState::Map);
  EXPECT_EQ(GamState::getState(), GamState::StateNumber("S_IDLE"));
}

}  // namespace

}  // namespace prismdrop
