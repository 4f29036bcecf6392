// The wallet: creation, lives, gems and boosts with their uploads, the rewarded limit, the level
// tap on the map and the saving rules.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "common/gam_state.h"
#include "common/level_selected.h"
#include "economy/ads/advertisement_service.h"
#include "economy/date_time_text.h"
#include "economy/init_script.h"
#include "economy/testing/economy_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/settings.h"
#include "level/level_listener.h"
#include "level/level_manager.h"

namespace prismdrop {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// Stored settings of a device that has run the game before.
void StoreReturningPlayer(int lives) {
  // A nonzero "Lauched" makes Awake skip its first-start block. Without it that block would
  // replace the stored lives with CapOfLife and turn music and sound back on, so both keys have to
  // be set before LoadGame.
  engine::Settings::SetInt("Lauched", 1);
  engine::Settings::SetInt("Lifes", lives);
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

TEST_F(EconomyTest, AFreshInstallStartsWithFullLivesBothSwitchesOnAndEveryPopupClosed) {
  // Awake first reads the missing "Lifes" as 0. The first-start block then raises it to the cap of
  // 5, writes the switches and sets "Lauched", all before ApplyVolumes reads the switches.
  InitScript& wallet = LoadGame();

  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_EQ(engine::Settings::GetInt("Lifes"), 5);
  EXPECT_EQ(engine::Settings::GetInt("Music"), 1);
  EXPECT_EQ(engine::Settings::GetInt("Sound"), 1);
  EXPECT_EQ(engine::Settings::GetInt("Lauched"), 1);
  // HidePopups switches off the direct children of "CanvasGlobal" as the last step of Awake,
  // whatever their state in the scene.
  for (const char* popup :
       {"CanvasGlobal/MenuPlay", "CanvasGlobal/Settings", "CanvasGlobal/BoostShop",
        "CanvasGlobal/LiveShop", "CanvasGlobal/GemsShop"}) {
    EXPECT_FALSE(IsShown(popup)) << popup;
  }
  // The rate prompt is made from its template under the canvas, hidden.
  ASSERT_TRUE(wallet.rate);
  EXPECT_EQ(wallet.rate->name(), "Rate");
  EXPECT_EQ(wallet.rate->transform().parent(), &Object("CanvasGlobal")->transform());
  EXPECT_FALSE(wallet.rate->activeSelf());
  // The prompt stays hidden until ShowRate is called, so this call proves that the wallet kept a
  // usable reference to the object it created.
  wallet.ShowRate();
  EXPECT_TRUE(wallet.rate->activeSelf());
}

TEST_F(EconomyTest, ALaterStartLoadsTheStoredLivesTimerAndExitTimeAndLeavesTheSwitches) {
  StoreReturningPlayer(2);
  engine::Settings::SetInt("Music", 0);
  // 321.5 lies inside 0 to 960, the default restore period in seconds, so the clamping in
  // StoredFloat leaves it as it is.
  engine::Settings::SetFloat("RestLifeTimer", 321.5f);
  engine::Settings::SetString("DateOfExit", "2026-12-22T10:00:00.000Z");
  LoadGame();

  EXPECT_EQ(InitScript::lifes(), 2);
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 321.5f);
  EXPECT_EQ(InitScript::DateOfExit, "2026-12-22T10:00:00.000Z");
  // The fallback of -1 tells a stored 0 from a missing key. The 0 also has to reach the music
  // player as its volume, which ApplyVolumes takes straight from the switch.
  EXPECT_EQ(engine::Settings::GetInt("Music", -1), 0);
  EXPECT_FLOAT_EQ(Object("Music")->GetComponent<engine::AudioSource>()->volume, 0.0f);
}

TEST_F(EconomyTest, TheShownGemCountFollowsTheSessionEveryFrame) {
  LoadGame();
  GamState::G_Gems = 37;
  // Update copies the session's count into Gems, so the new value shows after one frame and not at
  // the assignment above.
  RunFrames(1);
  EXPECT_EQ(InitScript::Gems, 37);
}

TEST_F(EconomyTest, KeyUOpensEveryLevelOfTheMapButTheLast) {
  // Update ignores U unless LevelManager::DeveloperKeysWanted agrees, so the setting goes in
  // before the key is pressed.
  engine::Settings::SetInt("DeveloperKeys", 1);
  LoadGame();
  world().PressKey(engine::KeyCode::U);
  // "Levels" has four children: levels 1 to 3 get one star, so 1 to 4 are open.
  for (int level = 1; level <= 3; ++level) {
    EXPECT_EQ(engine::Settings::GetInt(InitScript::GetLevelKey(level)), 1) << level;
  }
  // The loop in Update runs from 1 while i < 4, so the last child never gets a star entry of its
  // own.
  EXPECT_FALSE(engine::Settings::HasKey(InitScript::GetLevelKey(4)));
  EXPECT_TRUE(log().Contains("Stars count 1 of level 3 saved."));
}

#ifdef NDEBUG
// Like the level's developer keys, U does nothing where they are off: a player's key press
// stores no stars.
TEST_F(EconomyTest, KeyUStoresNoStarsWithoutTheDeveloperKeys) {
  LoadGame();
  world().PressKey(engine::KeyCode::U);
  for (int level = 1; level <= 4; ++level)
    EXPECT_FALSE(engine::Settings::HasKey(InitScript::GetLevelKey(level))) << level;
}
#endif

// ---- Lives ---------------------------------------------------------------------------------

TEST_F(EconomyTest, LivesAreCappedWhenAddedAndReadButNeverLiftedFromBelow) {
  InitScript& wallet = LoadGame();
  InitScript::lifes(4);
  // 4 + 3 gives 7, which AddLife cuts to 5 before saving, so the store never holds the uncapped
  // sum.
  wallet.AddLife(3);
  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_EQ(engine::Settings::GetInt("Lifes"), 5);

  InitScript::lifes(9);  // the property writes without a check
  // GetLife is a read with a side effect: it lowers 9 to the cap and saves. Reading through
  // lifes() would have returned 9 and left the store alone.
  EXPECT_EQ(wallet.GetLife(), 5);
  EXPECT_EQ(engine::Settings::GetInt("Lifes"), 5);

  InitScript::lifes(1);
  wallet.SpendLife(1);
  EXPECT_EQ(InitScript::lifes(), 0);
  // SpendLife returns early below one life, before it subtracts, warns or saves.
  wallet.SpendLife(1);  // nothing to spend
  EXPECT_EQ(InitScript::lifes(), 0);
  wallet.RestoreLifes();
  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_EQ(engine::Settings::GetInt("Lifes"), 5);
}

// Every stored value the wallet reads is clamped to its range: lives to 0 ... cap, the countdown
// to 0 ... one period (an infinite one is not saved back as null), the switches to 0 or 1 and
// the advertisement counts to 0 or more. Each clamped value is logged once, when first read.
TEST_F(EconomyTest, StoredValuesAreReadWithinTheirRangesAndLoggedOnce) {
  struct Case {
    const char* lifes;  // JSON numbers as the file holds them
    const char* timer;
    int livesRead;
    float timerRead;
  };
  // Row by row: both values below 0 rise to 0; 99999999999 fits no int and 1e39 no float, and both
  // end at the top of their range; 7 and 100000 are representable but too high; 3 and 400.5 pass
  // unchanged. The upper bounds are CapOfLife (5) and the restore period (0 * 3600 + 15 * 60 + 60
  // = 960).
  const Case cases[] = {
      {"-3", "-5.0", 0, 0.0f},
      {"99999999999", "1e39", 5, 960.0f},
      {"7", "100000.0", 5, 960.0f},
      {"3", "400.5", 3, 400.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Lifes " << c.lifes << ", RestLifeTimer " << c.timer);
    log().Clear();
    // The settings held in memory are dropped before the file is replaced, so the next start reads
    // the text written below.
    engine::Settings::Unload();
    // The file is written as raw text because SetInt and SetFloat could not carry 99999999999 or
    // 1e39. The stream is a temporary, closed at the end of this statement, so the file is
    // complete before LoadGame. "Lauched" is 1 here, otherwise the first-start block would
    // overwrite the lives and switches under test.
    std::ofstream(engine::Settings::FilePath())
        << R"({"format": 1, "values": {"Lauched": {"int": 1}, "Lifes": {"int": )" << c.lifes
        << R"(}, "RestLifeTimer": {"float": )" << c.timer
        << R"(}, "Music": {"int": 5}, "Sound": {"int": -1}, "GetLifes": {"int": -4}}})";
    InitScript& wallet = LoadGame();
    EXPECT_EQ(InitScript::lifes(), c.livesRead);
    EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, c.timerRead);
    // Slot 0 belongs to "GetLifes", whose stored -4 is raised to 0 by StoredCount.
    EXPECT_EQ(wallet.dailyRewardedShown[0], 0);
    EXPECT_FLOAT_EQ(Object("Music")->GetComponent<engine::AudioSource>()->volume, 1.0f);
    RunFrames(3);
    // Unloading disables the wallet, and OnDisable saves through SaveOnLeave(true), which writes
    // the timer even when it is 0, as in the first case.
    UnloadGame();
    LoadGame();  // a second start reads what the first one saved
    UnloadGame();
    std::ifstream file(engine::Settings::FilePath());
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // JSON has no infinity, so an unclamped 1e39 could come back from a save as null. The search
    // covers the whole file.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    // Dropping the memory copy again makes the checks below read what reached the file.
    engine::Settings::Unload();
    EXPECT_EQ(engine::Settings::GetInt("Lifes"), c.livesRead);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("RestLifeTimer"), c.timerRead);
    EXPECT_EQ(engine::Settings::GetInt("Music"), 1);
    EXPECT_EQ(engine::Settings::GetInt("Sound"), 0);
    // The log was cleared once at the top of this case, so the count spans both starts. The first
    // start replaces 5 with 1 in the store, and the second finds 1 and has nothing to report.
    EXPECT_EQ(log().Count("ECONOMY: stored \"Music\" = 5 is outside 0 to 1; using 1"), 1);
    // The row with 3 lives is in range and must log nothing. The others log once, since StoredInt
    // writes the clamped number back.
    EXPECT_EQ(log().Count("ECONOMY: stored \"Lifes\""), c.livesRead == 3 ? 0 : 1);
  }
}

// ---- Gems and boosts -----------------------------------------------------------------------

TEST_F(EconomyServerTest, SpendingTheWholeBalanceLeavesZeroAndUploadsAndMoreIsRefused) {
  InitScript& wallet = LoadGame();
  GamState::G_Gems = 150;
  // Sounds played while loading are discarded here, so the later checks see just those of the
  // purchases.
  TakePlayedSounds();

  // One gem more than the balance: the purchase is turned down before anything is sent, so
  // answering calls afterwards must change nothing.
  wallet.SpendGems(151);
  AnswerCalls();
  EXPECT_EQ(GamState::G_Gems, 150u);
  EXPECT_EQ(Uploads(), 0u);
  EXPECT_TRUE(TakePlayedSounds().empty());

  // A price equal to the balance is allowed, 150 - 150 = 0. The session changes once the server
  // has accepted, so AnswerCalls has to run before the balance is checked.
  wallet.SpendGems(150);
  AnswerCalls();
  EXPECT_EQ(GamState::G_Gems, 0u);
  EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"cash"});
  ASSERT_EQ(Uploads(), 1u);
  EXPECT_EQ(LastUpload().coin_a(), 0u);
}

TEST_F(EconomyServerTest, BuyingAndUsingCountedBoostsChangesTheirCounterAndUploadsTheRecord) {
  InitScript& wallet = LoadGame();
  GamState::G_Gems = 100;

  // Each row ties a boost to its session counter and to the getter of the uploaded field, so a
  // mix-up between two boosts shows on either side.
  struct Case {
    BoostType type;
    uint32_t* counter;
    uint32_t (User::UpdateUserDataReq::*wire)() const;
  };
  const Case cases[] = {
      {BoostType::Colorful_bomb, &GamState::Item_ColorfulBomb, &User::UpdateUserDataReq::item_a},
      {BoostType::Stripes, &GamState::Item_Stripes, &User::UpdateUserDataReq::item_b},
      {BoostType::Packages, &GamState::Item_Packages, &User::UpdateUserDataReq::item_c},
  };
  size_t uploads = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(BoostTypeName(c.type)));
    const uint32_t gems = GamState::G_Gems;
    // The price covers the whole bundle: 3 boosts for 20 gems, not 60. The first round therefore
    // takes the gems from 100 to 80.
    wallet.BuyBoost(c.type, 20, 3);
    AnswerCalls();
    EXPECT_EQ(*c.counter, 3u);
    EXPECT_EQ(GamState::G_Gems, gems - 20);
    ASSERT_EQ(Uploads(), ++uploads);
    EXPECT_EQ((LastUpload().*c.wire)(), 3u);
    EXPECT_EQ(LastUpload().coin_a(), gems - 20);

    wallet.SpendBoost(c.type);
    AnswerCalls();
    EXPECT_EQ(*c.counter, 2u);
    // A round makes two uploads, one for the purchase and one for the use, so the running count
    // ends at 6.
    ASSERT_EQ(Uploads(), ++uploads);
    EXPECT_EQ((LastUpload().*c.wire)(), 2u);
  }
  // Each kind was bought three times over and used once, leaving 2, and the three bundles took 3 *
  // 20 of the 100 gems, leaving 40.
  EXPECT_TRUE(log().Contains("item : 2/2/2/40"));
}

TEST_F(EconomyServerTest, BoostsNobodyCountsChangeNothingButStillUpload) {
  InitScript& wallet = LoadGame();
  GamState::G_Gems = 50;
  TakePlayedSounds();

  wallet.BuyBoost(BoostType::Hand, 10, 3);
  AnswerCalls();
  EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"cash"});
  // The price of 10 is not taken, because no session counter exists for this boost to raise.
  EXPECT_EQ(GamState::G_Gems, 50u);
  EXPECT_EQ(Uploads(), 1u);

  for (BoostType type : {BoostType::ExtraMoves, BoostType::ExtraTime, BoostType::Bomb,
                         BoostType::Hand, BoostType::Random_color}) {
    wallet.SpendBoost(type);
  }
  AnswerCalls();
  // One upload from the purchase plus one for each of the five uses, even though none of them
  // alters a counter.
  EXPECT_EQ(Uploads(), 6u);
  EXPECT_EQ(GamState::G_Gems, 50u);
  EXPECT_EQ(GamState::Item_ColorfulBomb + GamState::Item_Stripes + GamState::Item_Packages, 0u);
}

// The counters are unsigned: a purchase above the balance would wrap the gems into billions and
// a use at 0 would wrap the boost count, so both stay where they are.
TEST_F(EconomyServerTest, NoCounterWrapsBelowZero) {
  InitScript& wallet = LoadGame();
  GamState::G_Gems = 10;
  wallet.BuyBoost(BoostType::Stripes, 11, 1);
  AnswerCalls();
  EXPECT_EQ(GamState::G_Gems, 10u);
  EXPECT_EQ(GamState::Item_Stripes, 0u);
  EXPECT_EQ(Uploads(), 0u);

  // Taking one from an unsigned 32-bit 0 would give 4294967295, so the use must leave the counter
  // alone.
  wallet.SpendBoost(BoostType::Packages);
  AnswerCalls();
  EXPECT_EQ(GamState::Item_Packages, 0u);
  EXPECT_EQ(Uploads(), 1u);  // the use is still told
}

TEST_F(EconomyServerTest, LivesNeverTravelToTheServer) {
  InitScript& wallet = LoadGame();
  // Starting at 1 makes the calls do real work: 1 to 2, back to 1, then up to 5. From 0, SpendLife
  // would return early and prove nothing.
  InitScript::lifes(1);
  wallet.AddLife(1);
  wallet.SpendLife(1);
  wallet.RestoreLifes();
  wallet.GetLife();
  EXPECT_EQ(Uploads(), 0u);
}

TEST_F(EconomyTest, WithoutAFacadeAChangeStaysLocalAndIsLogged) {
  InitScript& wallet = LoadGame();
  GamState::G_Gems = 5;
  // With no facade there is no answer to wait for, so the balance has already dropped when the
  // call returns.
  wallet.SpendGems(5);
  EXPECT_EQ(GamState::G_Gems, 0u);
  EXPECT_TRUE(log().Contains("no server facade"));
}

// ---- Rewarded advertisements ---------------------------------------------------------------

TEST_F(EconomyTest, WithoutALimitEveryRewardedQuestionIsOpenAndNothingIsStored) {
  InitScript& wallet = LoadGame();
  // A dailyRewardedFrequency of 0 means no limit, so repeated questions neither close the offer
  // nor leave a count under the key.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(wallet.RewardedReachedLimit(RewardedAdsType::GetGems));
  EXPECT_FALSE(engine::Settings::HasKey("GetGems"));
}

TEST_F(EconomyTest, TheDailyRewardedLimitHoldsForADayFromTheStoredTimeStamp) {
  InitScript& wallet = LoadGame(R"(, "dailyRewardedFrequency": 2)");
  const RewardedAdsType kind = RewardedAdsType::GetLifes;

  // With a limit of 2, the first question stores the count 1. The second is still allowed but
  // replaces the count with a time stamp, and from then on the answer is true.
  EXPECT_FALSE(wallet.RewardedReachedLimit(kind));
  EXPECT_EQ(engine::Settings::GetInt("GetLifes"), 1);
  EXPECT_FALSE(wallet.RewardedReachedLimit(kind));
  // The limit is reached: the key now holds the moment as text.
  EXPECT_EQ(engine::Settings::GetString("GetLifes"), DateTimeText(kEconomyTestStart));

  EXPECT_TRUE(wallet.RewardedReachedLimit(kind));
  Advance(hours(23) + minutes(59));
  EXPECT_TRUE(wallet.RewardedReachedLimit(kind));
  // The other kinds keep their own state.
  EXPECT_FALSE(wallet.RewardedReachedLimit(RewardedAdsType::GetGoOn));

  // This completes exactly 24 hours, and the limit opens at that moment, not after it. The
  // question that finds it open counts as the first of the new period, hence 1 and not 0.
  Advance(minutes(1));
  EXPECT_FALSE(wallet.RewardedReachedLimit(kind));
  EXPECT_EQ(engine::Settings::GetInt("GetLifes"), 1);
}

TEST_F(EconomyTest, TheRewardedSlotsAreLoadedAtCreation) {
  // One key can hold either a count or a time stamp, and Awake reads it both ways. "GetGems" fills
  // slot 1 with a count, while the text under "GetGoOn" gives slot 2 a count of 0 and a date.
  engine::Settings::SetInt("GetGems", 1);
  engine::Settings::SetString("GetGoOn", "2026-12-20T08:00:00.000Z");
  InitScript& wallet = LoadGame();
  EXPECT_EQ(wallet.dailyRewardedShown[1], 1);
  EXPECT_EQ(wallet.dailyRewardedShown[2], 0);
  EXPECT_EQ(wallet.dailyRewardedShownDate[2], *ParseDateTimeText("2026-12-20T08:00:00Z"));
  // A key without a time stamp gives the current moment.
  EXPECT_EQ(wallet.dailyRewardedShownDate[0], kEconomyTestStart);
}

TEST_F(EconomyTest, AdvertisementTriggersCountTheirStatusAndTheServiceGrantsNothing) {
  InitScript& wallet = LoadGame(
      R"(, "adsEvents": [{"gameEvent": "Win", "adType": "Interstitial", "everyLevel": 2},
                         {"gameEvent": "GameOver", "adType": "RewardedVideo", "everyLevel": 1}])");
  ASSERT_EQ(wallet.adsEvents.size(), 2u);
  wallet.CheckAdsEvents(GameState::Win);
  wallet.CheckAdsEvents(GameState::Win);
  wallet.CheckAdsEvents(GameState::Map);
  // Both wins are counted although everyLevel is 2: calls grows with each matching status. The Map
  // status matches neither entry.
  EXPECT_EQ(wallet.adsEvents[0].calls, 2);
  EXPECT_EQ(wallet.adsEvents[1].calls, 0);

  InitScript::lifes(1);
  GamState::G_Gems = 3;
  wallet.currentReward = RewardedAdsType::GetLifes;
  wallet.ShowRewardedAds();
  // The extra frames give a late reward the chance to show up before lives and gems are compared.
  RunFrames(2);
  EXPECT_EQ(AdvertisementService::requestCount(), 1);
  EXPECT_EQ(InitScript::lifes(), 1);
  EXPECT_EQ(GamState::G_Gems, 3u);
  EXPECT_FALSE(AdvertisementService::IsRewardedVideoAvailable());
}

// ---- Level tap on the map ------------------------------------------------------------------

TEST_F(EconomyTest, ALevelTapStoresTheLevelAndOpensTheLevelPopup) {
  LoadGame();
  int menuPlayEvents = 0;
  const auto id = LevelManager::OnMenuPlay.Subscribe([&] { ++menuPlayEvents; });
  LevelSelection::LevelSelected.Invoke(nullptr, LevelReachedEventArgs{3});
  // The handler captures a local counter by reference, so it must be unsubscribed before this test
  // returns.
  LevelManager::OnMenuPlay.Unsubscribe(id);

  EXPECT_EQ(engine::Settings::GetInt("OpenLevel"), 3);
  EXPECT_EQ(InitScript::openLevel, 3);
  EXPECT_EQ(menuPlayEvents, 1);
  EXPECT_TRUE(IsShown("CanvasGlobal/MenuPlay"));
}

TEST_F(EconomyTest, ALevelTapWhileAPopupOrShopIsOpenDoesNothing) {
  LoadGame();
  for (const char* popup : {"CanvasGlobal/MenuPlay", "CanvasGlobal/GemsShop",
                            "CanvasGlobal/LiveShop", "CanvasGlobal/Settings"}) {
    SCOPED_TRACE(popup);
    Object(popup)->SetActive(true);
    LevelSelection::LevelSelected.Invoke(nullptr, LevelReachedEventArgs{4});
    EXPECT_FALSE(engine::Settings::HasKey("OpenLevel"));
    EXPECT_EQ(InitScript::openLevel, 0);
    // Closing the popup again keeps the passes apart, so each tap is blocked by the one popup
    // under test.
    Object(popup)->SetActive(false);
  }
  // MenuPlay was closed at the end of the first pass, so a tap that slipped past one of the other
  // popups would have left it showing here.
  EXPECT_FALSE(IsShown("CanvasGlobal/MenuPlay"));
}

TEST_F(EconomyTest, AnInactiveWalletNoLongerHearsLevelTaps) {
  LoadGame();
  // Deactivating the object runs OnDisable, which cancels the wallet's subscription to level taps.
  Object("Wallet")->SetActive(false);
  LevelSelection::LevelSelected.Invoke(nullptr, LevelReachedEventArgs{2});
  EXPECT_FALSE(engine::Settings::HasKey("OpenLevel"));
}

// ---- Saving --------------------------------------------------------------------------------

TEST_F(EconomyTest, PauseAndQuitStoreARunningTimerOnlyWhileUnloadAlwaysStoresIt) {
  StoreReturningPlayer(3);
  engine::Settings::SetFloat("RestLifeTimer", 700.0f);
  LoadGame();

  // Quitting with the timer at 0 keeps the older stored value, but stores lives and exit time.
  InitScript::RestLifeTimer = 0.0f;
  InitScript::lifes(2);
  engine::Application::NotifyQuit();
  // The 700 from before the start survives because SaveOnLeave(false) skips a timer that is not
  // above 0.
  EXPECT_FLOAT_EQ(engine::Settings::GetFloat("RestLifeTimer"), 700.0f);
  EXPECT_EQ(engine::Settings::GetInt("Lifes"), 2);
  EXPECT_EQ(engine::Settings::GetString("DateOfExit"), DateTimeText(kEconomyTestStart));

  // Going to the background with a running timer stores it; coming back stores nothing.
  Advance(seconds(30));
  InitScript::RestLifeTimer = 120.0f;
  engine::Application::NotifyPause(true);
  RunFrames(1);
  EXPECT_FLOAT_EQ(engine::Settings::GetFloat("RestLifeTimer"), 120.0f);
  EXPECT_EQ(engine::Settings::GetString("DateOfExit"),
            DateTimeText(kEconomyTestStart + seconds(30)));
  InitScript::RestLifeTimer = 50.0f;
  engine::Application::NotifyPause(false);
  RunFrames(1);
  // OnApplicationPause acts on true alone, so the 50 set before the return stays in memory and the
  // store keeps 120.
  EXPECT_FLOAT_EQ(engine::Settings::GetFloat("RestLifeTimer"), 120.0f);

  // Unloading stores the timer whatever its value.
  InitScript::RestLifeTimer = 0.0f;
  Object("Wallet")->SetActive(false);
  // The fallback of -1 shows that 0 was really written over the 120, not merely missing.
  EXPECT_FLOAT_EQ(engine::Settings::GetFloat("RestLifeTimer", -1.0f), 0.0f);
}

TEST_F(EconomyTest, TheShippedWalletTemplateHoldsTheWalletWithItsDocumentedSettings) {
  // The second argument adds the template to the scene next to the fixture's own wallet. Awake
  // assigns Instance without a check, so the wallet created last is the one found there.
  LoadGame("", R"(, {"prefab": "Prefabs/Game/Wallet"})");
  InitScript& wallet = *InitScript::Instance;  // the later one
  EXPECT_EQ(wallet.gameObject().name(), "InitScript");
  EXPECT_EQ(wallet.CapOfLife, 5);
  EXPECT_FLOAT_EQ(wallet.TotalTimeForRestLifeHours * 3600 + wallet.TotalTimeForRestLifeMin * 60 +
                      wallet.TotalTimeForRestLifeSec,
                  960.0f);
  EXPECT_FALSE(wallet.losingLifeEveryGame);
  EXPECT_EQ(wallet.ShowRateEvery, 0);
  EXPECT_EQ(wallet.dailyRewardedFrequency, 0);
  EXPECT_FALSE(log().Contains("ERROR")) << ::testing::PrintToString(log().texts());
}

TEST_F(EconomyTest, TheLevelEngineReachesTheWalletOnlyWhileItExists) {
  InitScript& wallet = LoadGame(R"(, "ShowRateEvery": 3, "losingLifeEveryGame": true,
                                    "adsEvents": [{"gameEvent": "Win"}])");
  InitScript::lifes(2);
  // The call reaches the wallet through the listener list that OnEnable joined, and not through
  // Instance.
  LevelListeners::Notify(&LevelListener::AddLife, 1);
  EXPECT_EQ(InitScript::lifes(), 3);
  EXPECT_EQ(LevelListeners::RateEvery(), 3);
  EXPECT_TRUE(LevelListeners::LosesLifeEveryGame());
  LevelListeners::Notify(&LevelListener::CheckAdsEvents, GameState::Win);
  EXPECT_EQ(wallet.adsEvents[0].calls, 1);
  LevelListeners::Notify(&LevelListener::ShowRate);
  EXPECT_TRUE(wallet.rate->activeSelf());
  Advance(seconds(5));
  LevelListeners::Notify(&LevelListener::StoreDateOfExit);
  EXPECT_EQ(InitScript::DateOfExit, DateTimeText(kEconomyTestStart + seconds(5)));

  UnloadGame();
  RunFrames(1);
  EXPECT_EQ(LevelListeners::count(), 0) << "no wallet answers the level engine any more";
  // With no listener left the rate interval falls back to 0, the value that means no prompt,
  // instead of keeping the 3 of the unloaded wallet.
  EXPECT_EQ(LevelListeners::RateEvery(), 0);
}

}  // namespace prismdrop
