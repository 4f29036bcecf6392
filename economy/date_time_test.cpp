// The stored date-time text and the period tests over the stored settings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "economy/date_time_manager.h"
#include "economy/date_time_text.h"
#include "economy/testing/economy_fixture.h"
#include "economy/wall_clock.h"
#include "engine/core/settings.h"

namespace prismdrop {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// ---- Text form -----------------------------------------------------------------------------

TEST(DateTimeText, AMomentWrittenAndReadBackIsTheSameMoment) {
  // The samples cover a fraction, the last millisecond of a leap day, and a year that needs zero
  // padding.
  const WallTime moments[] = {
      kEconomyTestStart + milliseconds(125),
      WallTime{std::chrono::sys_days(std::chrono::year(2028) / 2 / 29)} + hours(23) + minutes(59) +
          seconds(59) + milliseconds(999),
      ZeroDateTime(),
  };
  for (const WallTime& moment : moments) {
    const std::string text = DateTimeText(moment);
    ASSERT_EQ(ParseDateTimeText(text), moment) << text;
  }
  // A round trip would also pass with some other self-consistent form, so the exact text is pinned
  // too. Stored settings depend on it.
  EXPECT_EQ(DateTimeText(kEconomyTestStart + milliseconds(125)), "2026-12-23T01:54:42.125Z");
  EXPECT_EQ(DateTimeText(ZeroDateTime()), "0001-01-01T00:00:00.000Z");
}

TEST(DateTimeText, TheFormWithoutFractionReadsAndEveryOtherFormIsRefused) {
  EXPECT_EQ(ParseDateTimeText("2026-12-23T01:54:42Z"), kEconomyTestStart);
  // The last entry puts a sign where a digit belongs, which a general integer parser might accept.
  // The 30th of February has digits in the right places and is refused by the calendar check
  // instead.
  for (const char* text : {"", "garbage", "12/23/2026 1:54:42 AM", "23.12.2026 01:54:42",
                           "2026-12-23 01:54:42Z",       // space instead of T
                           "2026-12-23T01:54:42",        // no zone
                           "2026-12-23T01:54:42+01:00",  // other zones are not written by the game
                           "2026-12-23T01:54:42.1Z",     // the fraction has three digits
                           "2026-12-23T01:54:42.000Zx",  // trailing text
                           "2026-02-30T00:00:00Z",       // no such day
                           "2026-13-01T00:00:00Z", "2026-12-23T24:00:00Z", "2026-12-23T01:60:00Z",
                           "2026-12-23T01:54:60Z", "-026-12-23T01:54:42Z"}) {
    EXPECT_FALSE(ParseDateTimeText(text)) << text;
  }
}

// ---- Wall clock ----------------------------------------------------------------------------

TEST(WallClock, ReadsTheInstalledClockUntilResetAndThenTheSystemClock) {
  // WallClock goes on using this local object after Use, as the Advance below shows, so Reset has
  // to run before the test ends.
  FixedWallClock clock(kEconomyTestStart);
  WallClock::Use(clock);
  EXPECT_EQ(WallClock::Now(), kEconomyTestStart);
  clock.Advance(seconds(90));
  EXPECT_EQ(WallClock::Now(), kEconomyTestStart + seconds(90));
  WallClock::Reset();
  // The bound is cut to whole milliseconds because the system clock can be finer. Otherwise a
  // Now() taken within the same millisecond could compare as earlier.
  const WallTime before =
      std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now());
  EXPECT_GE(WallClock::Now(), before);
}

TEST(SpanComponents, SplitIntoWholeDaysHoursOfTheDayAndMinutesOfTheHour) {
  // 25 hours carry one day and leave 1 hour; 61 minutes carry one hour and leave 1 minute. That
  // makes 3 days, 2 hours and 1 minute, and the 59 seconds are dropped.
  const SpanComponents a = SplitSpan(days(2) + hours(25) + minutes(61) + seconds(59));
  EXPECT_EQ(a.days, 3);
  EXPECT_EQ(a.hours, 2);
  EXPECT_EQ(a.minutes, 1);
  // Components of a future span may be negative, so the test asks for "not above zero". Here the
  // span is -185 minutes, which splits into 0 days, -3 hours and -5 minutes.
  const SpanComponents future = SplitSpan(-(hours(3) + minutes(5)));
  EXPECT_LE(future.days, 0);
  EXPECT_LE(future.hours, 0);
  EXPECT_LE(future.minutes, 0);
}

// ---- Period tests --------------------------------------------------------------------------

class PeriodTest : public EconomyTest {
 protected:
  // Stores a time stamp `age` old under "GetGems".
  void StoreStamp(std::chrono::milliseconds age) {
    // The age counts back from the fixed start moment, not from the current clock, so a test that
    // has called Advance gets an older stamp than `age`. A negative age stores a moment in the
    // future.
    engine::Settings::SetString("GetGems", DateTimeText(kEconomyTestStart - age));
  }
};

TEST_F(PeriodTest, APeriodHasPassedWhenItsOwnComponentOfTheSpanIsAboveZero) {
  using PeriodCheck = bool (*)(std::string_view);
  struct Case {
    const char* what;
    PeriodCheck test;
    milliseconds age;
    bool passed;
  };
  // The rows sit on both sides of each threshold. The 60:30 row fails for the same reason as
  // 24:30: it holds 60 whole minutes, and 60 % 60 is 0.
  const Case cases[] = {
      {"day, 23:59 old", &DateTimeManager::IsDayPassed, hours(23) + minutes(59), false},
      {"day, 24:00 old", &DateTimeManager::IsDayPassed, hours(24), true},
      {"hour, 59 min old", &DateTimeManager::IsHourPassed, minutes(59), false},
      {"hour, 90 min old", &DateTimeManager::IsHourPassed, minutes(90), true},
      // Hours of the day, not total hours: 24:30 has an hours component of 0.
      {"hour, 24:30 old", &DateTimeManager::IsHourPassed, hours(24) + minutes(30), false},
      {"minute, 59 s old", &DateTimeManager::IsMinutesPassed, seconds(59), false},
      {"minute, 90 s old", &DateTimeManager::IsMinutesPassed, seconds(90), true},
      {"minute, 60:30 old", &DateTimeManager::IsMinutesPassed, minutes(60) + seconds(30), false},
      {"day, in the future", &DateTimeManager::IsDayPassed, -days(3), false},
      {"hour, in the future", &DateTimeManager::IsHourPassed, -hours(5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a fresh stamp, since a row that passes leaves 0 under the key and the next
    // check would then find no stamp and pass.
    StoreStamp(c.age);
    EXPECT_EQ(c.test("GetGems"), c.passed);
    if (c.passed) {
      // A passed period puts the integer 0 back under the key.
      EXPECT_EQ(engine::Settings::GetString("GetGems"), "");
      // The fallback of -1 tells a stored 0 from a key that was removed.
      EXPECT_EQ(engine::Settings::GetInt("GetGems", -1), 0);
    } else {
      // A period still running must leave the stamp alone; rewriting it would restart the wait at
      // each check.
      EXPECT_EQ(engine::Settings::GetString("GetGems"), DateTimeText(kEconomyTestStart - c.age));
    }
  }
}

TEST_F(PeriodTest, AKeyWithoutAStampHasAlwaysPassed) {
  EXPECT_TRUE(DateTimeManager::IsDayPassed("GetGems"));
  // The value 1 differs from the 0 that a passed period writes, so a write here would show.
  engine::Settings::SetInt("GetGems", 1);
  EXPECT_TRUE(DateTimeManager::IsHourPassed("GetGems"));
  EXPECT_EQ(engine::Settings::GetInt("GetGems"), 1);  // nothing written
}

TEST_F(PeriodTest, UnreadableStampCountsAsNowIsLoggedAndRunsThePeriodFromNow) {
  engine::Settings::SetString("GetGems", "12/23/2026 1:54:42 AM");
  EXPECT_FALSE(DateTimeManager::IsDayPassed("GetGems"));
  EXPECT_TRUE(log().Contains("12/23/2026 1:54:42 AM"));
  EXPECT_EQ(engine::Settings::GetString("GetGems"), DateTimeText(kEconomyTestStart));
  // Exactly 24 hours after the rewritten stamp the days component is 1, which is enough to pass.
  Advance(days(1));
  EXPECT_TRUE(DateTimeManager::IsDayPassed("GetGems"));
}

TEST_F(PeriodTest, ThePeriodFollowsTheWalletsSetting) {
  struct Case {
    const char* period;
    milliseconds age;  // passed for this period, not for the next longer one
  };
  // One second less than the unit must fail: 23:59:59 has 0 days, 59:59 has 0 hours and 59 seconds
  // have 0 minutes.
  for (const Case& c : {Case{"Day", days(1)}, Case{"Hour", hours(1)}, Case{"Minute", minutes(1)}}) {
    SCOPED_TRACE(c.period);
    // The argument begins with a comma because it is a fragment that continues a list of JSON
    // fields.
    LoadGame(std::string(R"(, "dailyRewardedFrequencyTime": ")") + c.period + "\"");
    StoreStamp(c.age);
    EXPECT_TRUE(DateTimeManager::IsPeriodPassed("GetGems"));
    // The stamp is stored again because the check that passed has replaced it with 0.
    StoreStamp(c.age - seconds(1));
    EXPECT_FALSE(DateTimeManager::IsPeriodPassed("GetGems"));
  }
}

TEST_F(PeriodTest, SetDateTimeNowAndGetLastDateTime) {
  DateTimeManager::SetDateTimeNow("GetGoOn");
  EXPECT_EQ(engine::Settings::GetString("GetGoOn"), "2026-12-23T01:54:42.000Z");
  // Moving the clock separates the stored moment from the current one; without it, returning the
  // current moment would satisfy the next line as well.
  Advance(hours(2));
  EXPECT_EQ(DateTimeManager::GetLastDateTime("GetGoOn"), kEconomyTestStart);

  // Absent, an integer, or text that does not parse: the current moment.
  EXPECT_EQ(DateTimeManager::GetLastDateTime("GetLifes"), kEconomyTestStart + hours(2));
  engine::Settings::SetInt("GetLifes", 2);
  EXPECT_EQ(DateTimeManager::GetLastDateTime("GetLifes"), kEconomyTestStart + hours(2));
  engine::Settings::SetString("GetLifes", "yesterday");
  EXPECT_EQ(DateTimeManager::GetLastDateTime("GetLifes"), kEconomyTestStart + hours(2));
  // Of the three fallbacks, this is the one that logs. An absent key and an integer both read as
  // empty text and return before the parser.
  EXPECT_TRUE(log().Contains("\"yesterday\" of GetLifes"));
}

}  // namespace prismdrop
