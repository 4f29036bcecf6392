// Calendar days: fixed offsets, zone files with daylight saving (also past their last
// transition: slim files and instants after 2037), POSIX TZ rules and malformed zone names.
#include "server/calendar_day.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace prismdrop::server {
namespace {

// 2026-03-29T00:30:00Z: 01:30 in Paris (winter time), the night clocks go forward at 01:00Z.
constexpr int64_t kParisSpringNight = 1774744200;
// 2026-12-23T23:30:00Z.
constexpr int64_t kDecember23Late = 1798068600;

int64_t Utc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute = 0) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Compiles `source` with the system's zone compiler (zic, part of libc-bin) into a slim file,
// which lists only the transitions its footer rule cannot give; answers the file's bytes.
std::string CompileSlimZone(const std::string& source, const std::string& zone) {
  std::string pattern = (std::filesystem::temp_directory_path() / "prismdrop-zic-XXXXXX").string();
  const char* folder = mkdtemp(pattern.data());
  if (folder == nullptr) return {};
  const std::filesystem::path dir(folder);
  std::ofstream(dir / "zone.src") << source;
  const std::string out = (dir / "out").string();
  const std::string in = (dir / "zone.src").string();
  std::vector<std::string> args = {"zic", "-b", "slim", "-d", out, in};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  std::string bytes;
  if (posix_spawnp(&child, "zic", nullptr, nullptr, argv.data(), environ) == 0 ||
      posix_spawn(&child, "/usr/sbin/zic", nullptr, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) bytes = ReadBytes(dir / "out" / zone);
  }
  std::filesystem::remove_all(dir);
  return bytes;
}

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

// A zone with summer time from the last Sunday of March to the last Sunday of October at
// 01:00 UTC, as a slim file: past its few transitions only the footer rule knows summer time.
TEST(CalendarDay, SlimZoneFilesFollowTheFooterRule) {
  const std::string bytes = CompileSlimZone(
      "Rule Test 1996 max - Mar lastSun 1:00u 1:00 S\n"
      "Rule Test 1996 max - Oct lastSun 1:00u 0 -\n"
      "Zone Test/Summer 1:00 Test CE%sT\n",
      "Test/Summer");
  ASSERT_FALSE(bytes.empty()) << "zic could not compile the zone";
  auto zone = TimeZone::FromTzif(bytes);
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->OffsetAt(kParisSpringNight), 3600);
  EXPECT_EQ(zone->OffsetAt(kParisSpringNight + 3600), 7200);
  EXPECT_EQ(zone->OffsetAt(Utc(2026, 10, 25, 0, 59)), 7200);
  EXPECT_EQ(zone->OffsetAt(Utc(2026, 10, 25, 1)), 3600);
  EXPECT_EQ(zone->OffsetAt(kDecember23Late), 3600);
  EXPECT_EQ(zone->OffsetAt(Utc(2050, 7, 1, 12)), 7200);
  // 22:30 UTC in summer is already the next calendar day there.
  EXPECT_EQ(DayText(zone->DayNumber(Utc(2026, 7, 1, 22, 30))), "2026-07-02");
}

TEST(CalendarDay, FatZoneFilesKeepSummerTimeAfter2037) {
  std::string error;
  auto paris = TimeZone::Load("Europe/Paris", &error);
  if (!paris) GTEST_SKIP() << "no time-zone database here: " << error;
  EXPECT_EQ(paris->OffsetAt(Utc(2040, 7, 1, 12)), 7200);
  EXPECT_EQ(paris->OffsetAt(Utc(2040, 12, 1, 12)), 3600);
}

TEST(CalendarDay, PosixRulesGiveTheOffsetOfTheirSeason) {
  struct Case {
    const char* rule;
    int64_t at;
    int32_t offset;
  };
  const Case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2026, 3, 29, 0, 59), 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2026, 3, 29, 1), 7200},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2026, 10, 25, 1), 3600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2026, 1, 15, 0), 39600},  // southern summer
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2026, 7, 15, 0), 36000},
      {"EST5EDT", Utc(2026, 7, 1, 12), -4 * 3600},  // no dates: second Sunday of March ...
      {"EST5EDT", Utc(2026, 11, 1, 6), -5 * 3600},  // ... to first Sunday of November
      {"<+0330>-3:30", Utc(2026, 7, 1, 12), 12600},
      {"JST-9", Utc(2026, 7, 1, 12), 9 * 3600},
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", Utc(2026, 7, 1, 12), -2 * 3600},  // hours below 0
      {"EST5EDT,0/0,J365/25", Utc(2026, 1, 1, 12), -4 * 3600},               // summer time all year
      {"XXX3YYY,J60/0,J61/0", Utc(2028, 3, 1, 12), -2 * 3600},  // J60 is 1 March, leap or not
  };
  for (const Case& c : cases) {
    auto zone = TimeZone::FromPosixRule(c.rule);
    ASSERT_TRUE(zone) << c.rule;
    EXPECT_EQ(zone->OffsetAt(c.at), c.offset) << c.rule << " at " << c.at;
  }
  for (const char* bad : {"", "CET", "C-1", "<CET-1", "CET-1CEST,M13.1.0,M10.5.0",
                          "CET-1CEST,M3.5.0", "CET-1CEST,M3.6.0,M10.5.0", "CET-25"}) {
    EXPECT_FALSE(TimeZone::FromPosixRule(bad)) << bad;
  }
}

// Every file of the installed database reads, footer included.
TEST(CalendarDay, EveryInstalledZoneFileReads) {
  const std::filesystem::path database = "/usr/share/zoneinfo";
  if (!std::filesystem::is_directory(database)) GTEST_SKIP() << "no time-zone database here";
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(database, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadBytes(entry.path());
    if (bytes.rfind("TZif", 0) != 0) continue;
    EXPECT_TRUE(TimeZone::FromTzif(bytes)) << entry.path();
  }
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
