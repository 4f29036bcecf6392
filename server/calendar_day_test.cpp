// Calendar days: fixed offsets, zone files with daylight saving, and malformed zone names.
#include "server/calendar_day.h"

#include <gtest/gtest.h>

namespace prismdrop::server {
namespace {

// 2026-03-29T00:30:00Z: 01:30 in Paris (winter time), the night clocks go forward at 01:00Z.
constexpr int64_t kParisSpringNight = 1774744200;
// 2026-12-23T23:30:00Z.
constexpr int64_t kDecember23Late = 1798068600;

TEST(CalendarDay, FixedOffsetsMoveTheDayBoundary) {
  std::string error;
  auto utc = TimeZone::Load("UTC", &error);
  auto east = TimeZone::Load("+05:30", &error);
  auto west = TimeZone::Load("UTC-08:00", &error);
  ASSERT_TRUE(utc && east && west) << error;
  EXPECT_EQ(DayText(utc->DayNumber(kDecember23Late)), "2026-12-23");
  EXPECT_EQ(DayText(east->DayNumber(kDecember23Late)), "2026-12-24");
  EXPECT_EQ(DayText(west->DayNumber(kDecember23Late)), "2026-12-23");
  EXPECT_EQ(west->OffsetAt(0), -8 * 3600);
  // Instants before 1970 fall on earlier days, not on day 0.
  EXPECT_EQ(utc->DayNumber(-1), -1);
  EXPECT_EQ(DayText(0), "1970-01-01");
  EXPECT_EQ(DayText(-1), "1969-12-31");
}

TEST(CalendarDay, ZoneFilesFollowDaylightSaving) {
  std::string error;
  auto paris = TimeZone::Load("Europe/Paris", &error);
  if (!paris) GTEST_SKIP() << "no time-zone database here: " << error;
  EXPECT_EQ(paris->OffsetAt(kParisSpringNight), 3600);
  EXPECT_EQ(paris->OffsetAt(kParisSpringNight + 3600), 7200);
  EXPECT_EQ(paris->OffsetAt(kDecember23Late), 3600);
  EXPECT_EQ(DayText(paris->DayNumber(kDecember23Late)), "2026-12-24");
}

TEST(CalendarDay, RefusesUnknownOrUnsafeNames) {
  for (const char* name : {"", "../../etc/passwd", "/etc/localtime", "Mars/Olympus",
                           "Europe/Paris;rm", "+25:00", "UTC+5:3x"}) {
    std::string error;
    EXPECT_FALSE(TimeZone::Load(name, &error)) << name;
    EXPECT_NE(error.find("time zone"), std::string::npos) << name;
  }
  std::string error;
  EXPECT_TRUE(TimeZone::Load("local", &error));
}

TEST(CalendarDay, MalformedZoneFilesAreRefused) {
  EXPECT_FALSE(TimeZone::FromTzif(""));
  EXPECT_FALSE(TimeZone::FromTzif("TZif2"));
  std::string header = "TZif2";
  header.resize(20, '\0');
  header += std::string(24, '\xff');  // absurd counts
  EXPECT_FALSE(TimeZone::FromTzif(header));
}

}  // namespace
}  // namespace prismdrop::server
