// The life-restore timer: the catch-up after an absence, the countdown and its label.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "economy/date_time_text.h"
#include "economy/init_script.h"
#include "economy/lifes_add_counter.h"
#include "economy/testing/economy_fixture.h"
#include "engine/core/application.h"
#include "engine/core/settings.h"
#include "engine/graphics/text.h"

namespace prismdrop {

using std::chrono::seconds;

namespace {

class RestoreTimerTest : public EconomyTest {
 protected:
  // A returning player with `lives`, a stored countdown and an exit `away` seconds ago, and a
  // restore label "Lives/Timer" enabled with the scene. Runs the first frame.
  void StartAfterAbsence(int lives, float timer, int away, const std::string& walletFields = "") {
    StoreReturningPlayer(lives, timer, DateTimeText(kEconomyTestStart - seconds(away)));
    LoadWithLabel(walletFields);
    RunFrames(1);
  }

  static void StoreReturningPlayer(int lives, float timer, const std::string& exit) {
    engine::Settings::SetInt("Lauched", 1);
    engine::Settings::SetInt("Lifes", lives);
    engine::Settings::SetFloat("RestLifeTimer", timer);
    engine::Settings::SetString("DateOfExit", exit);
  }

  // The game scene with a restore label "Lives/Timer".
  void LoadWithLabel(const std::string& walletFields = "") {
    LoadGame(walletFields, R"(, {"name": "Lives", "children": [
        {"name": "Timer", "components": [{"type": "RectTransform"}, {"type": "Text"},
                                         {"type": "LIFESAddCounter"}]}]})");
  }

  std::string Label() { return Object("Lives/Timer")->GetComponent<engine::Text>()->text; }
  LIFESAddCounter& Counter() { return *Object("Lives/Timer")->GetComponent<LIFESAddCounter>(); }
};

}  // namespace

TEST(RestoreTimerLabel, MinutesAndSecondsOrHoursMinutesAndSeconds) {
  struct Case {
    float seconds;
    bool withHours;
    const char* text;
  };
  const Case cases[] = {
      {960.0f, false, "16:00"},    {59.9f, false, "00:59"},      {3725.0f, false, "62:05"},
      {3725.0f, true, "01:02:05"}, {0.5f, false, "00:00"},       {-3.0f, false, "00:00"},
      {59.9f, true, "00:00:59"},   {36000.0f, true, "10:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LIFESAddCounter::FormatTimeLeft(c.seconds, c.withHours), c.text)
        << c.seconds << (c.withHours ? " with hours" : "");
  }
}

TEST_F(RestoreTimerTest, AnAbsenceGivesALifeForEveryWholePeriodAndCarriesTheRest) {
  // 2000 s away with 500 s left: a life after 500 s and one more after 960 s (1460 s); the other
  // 540 s of the absence count towards the next life, so 420 s are left.
  StartAfterAbsence(2, 500.0f, 2000);
  EXPECT_EQ(InitScript::lifes(), 4);
  EXPECT_EQ(engine::Settings::GetInt("Lifes"), 4);
  EXPECT_NEAR(InitScript::RestLifeTimer, 420.0f, 0.1f);
  EXPECT_TRUE(Counter().startTimer);
  EXPECT_EQ(Label(), "06:59");
  EXPECT_EQ(InitScript::timeForReps, "06:59");
}

TEST_F(RestoreTimerTest, TheCatchUpCountsEveryPeriodUpToTheCap) {
  struct Case {
    int lives;
    float timer;
    int away;
    int livesAfter;
    float timerAfter;  // 0: full, the countdown stopped
  };
  const Case cases[] = {
      {2, 500.0f, 1458, 3, 2.0f},    // two seconds short of the second life
      {2, 500.0f, 1460, 4, 960.0f},  // exactly two lives
      {1, 0.0f, 960, 2, 960.0f},     // a stopped countdown starts from a full period
      {1, 100.0f, 2500, 4, 480.0f},  // 100 + 2 x 960 = 2020 s, then 480 s towards the next
      {2, 500.0f, 2420, 5, 0.0f},    // the third life fills the lives
      {0, 960.0f, 1000000, 5, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.lives << " lives, " << c.timer << " s left, " << c.away << " s away");
    UnloadGame();
    StartAfterAbsence(c.lives, c.timer, c.away);
    EXPECT_EQ(InitScript::lifes(), c.livesAfter);
    EXPECT_NEAR(InitScript::RestLifeTimer, c.timerAfter, 0.1f);
    EXPECT_EQ(Counter().startTimer, c.timerAfter > 0.0f);
  }
}

TEST_F(RestoreTimerTest, AnAbsenceShorterThanTheCountdownOnlyShortensIt) {
  StartAfterAbsence(2, 500.0f, 200);
  EXPECT_EQ(InitScript::lifes(), 2);
  EXPECT_NEAR(InitScript::RestLifeTimer, 300.0f, 0.1f);
  EXPECT_EQ(Label(), "04:59");
}

TEST_F(RestoreTimerTest, ALongAbsenceRefillsEveryLifeAndStopsTheCountdown) {
  // 3000 s > 960 s x 3 = 2880 s.
  StartAfterAbsence(2, 500.0f, 3000);
  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 0.0f);
  EXPECT_FALSE(Counter().startTimer);
  EXPECT_EQ(Label(), "   Full");
}

TEST_F(RestoreTimerTest, WithFullLivesTheLabelSaysFullAndNoLifeIsAdded) {
  StartAfterAbsence(5, 0.0f, 100000);
  RunFrames(30);
  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_EQ(Label(), "   Full");
}

TEST_F(RestoreTimerTest, AnHourPartInThePeriodShowsHours) {
  StartAfterAbsence(2, 3725.0f, 0, R"(, "TotalTimeForRestLifeHours": 1)");
  EXPECT_FLOAT_EQ(Counter().TotalTimeForRestLife, 3600.0f + 900.0f + 60.0f);
  EXPECT_EQ(Label(), "01:02:04");  // one frame has run
}

TEST_F(RestoreTimerTest, TheCountdownGivesALifeWhenItRunsOutAndAtMostOnePerTick) {
  StartAfterAbsence(1, 2.0f, 0);
  world().RunSeconds(1.1f);
  EXPECT_EQ(InitScript::lifes(), 2);
  EXPECT_NEAR(InitScript::RestLifeTimer, 960.0f, 0.2f);

  Counter().TimeCount(100000.0f);
  EXPECT_EQ(InitScript::lifes(), 3);
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 960.0f);

  // With full lives the countdown cycles without effect.
  InitScript::lifes(5);
  Counter().TimeCount(960.0f);
  Counter().TimeCount(10.0f);
  EXPECT_EQ(InitScript::lifes(), 5);
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 950.0f);
}

TEST_F(RestoreTimerTest, ReturningFromTheBackgroundCatchesUpOnTheTimeAway) {
  StartAfterAbsence(3, 600.0f, 0);
  engine::Application::NotifyPause(true);
  EXPECT_EQ(InitScript::DateOfExit, DateTimeText(kEconomyTestStart));
  Advance(seconds(1000));
  engine::Application::NotifyPause(false);
  EXPECT_FALSE(Counter().startTimer);
  RunFrames(1);
  // 1000 s away: the 600 s countdown ran out, one life came back and the other 400 s count
  // towards the next.
  EXPECT_EQ(InitScript::lifes(), 4);
  EXPECT_NEAR(InitScript::RestLifeTimer, 560.0f, 0.1f);
}

TEST_F(RestoreTimerTest, AnEmptyZeroOrUnreadableExitTimeCountsAsNow) {
  for (const std::string& exit :
       {std::string(), DateTimeText(ZeroDateTime()), std::string("Mi 23 Dez 2026 01:54:42")}) {
    SCOPED_TRACE(exit);
    UnloadGame();
    StoreReturningPlayer(2, 400.0f, exit);
    LoadWithLabel();
    RunFrames(1);
    EXPECT_EQ(InitScript::lifes(), 2);
    EXPECT_NEAR(InitScript::RestLifeTimer, 400.0f, 0.1f);
  }
  EXPECT_TRUE(log().Contains("\"Mi 23 Dez 2026 01:54:42\" of DateOfExit"));
}

// A clock set back puts the exit time in the future; that is no absence and no countdown above
// a full period.
TEST_F(RestoreTimerTest, AnExitTimeInTheFutureIsNoAbsence) {
  StartAfterAbsence(2, 400.0f, -5000);
  EXPECT_EQ(InitScript::lifes(), 2);
  EXPECT_NEAR(InitScript::RestLifeTimer, 400.0f, 0.1f);
}

// The countdown is one for the whole process: a second label shows it but neither speeds it up
// nor counts the absence again, and a label that takes over goes on without a catch-up.
TEST_F(RestoreTimerTest, SeveralLabelsShareOneCountdown) {
  StoreReturningPlayer(2, 500.0f, DateTimeText(kEconomyTestStart - seconds(2000)));
  LoadGame("", R"(, {"name": "Lives", "children": [
      {"name": "Timer", "components": [{"type": "Text"}, {"type": "LIFESAddCounter"}]}]},
      {"name": "Shop", "children": [
      {"name": "Timer", "components": [{"type": "Text"}, {"type": "LIFESAddCounter"}]}]})");
  RunFrames(1);
  EXPECT_EQ(InitScript::lifes(), 4);  // one catch-up
  world().RunSeconds(1.0f);
  EXPECT_NEAR(InitScript::RestLifeTimer, 419.0f, 0.1f);  // one second off, not two
  EXPECT_EQ(Object("Shop/Timer")->GetComponent<engine::Text>()->text, "06:58");

  Object("Lives")->SetActive(false);
  world().RunSeconds(1.0f);
  EXPECT_EQ(InitScript::lifes(), 4);
  EXPECT_NEAR(InitScript::RestLifeTimer, 418.0f, 0.1f);
}

}  // namespace prismdrop
