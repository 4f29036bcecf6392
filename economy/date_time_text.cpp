// Writing and reading the stored date-time text without locale or time-zone rules.
#include "economy/date_time_text.h"

#include <cstdio>

#include "engine/core/log.h"

namespace prismdrop {

namespace {

using std::chrono::days;
using std::chrono::milliseconds;

// Reads exactly `count` decimal digits at `pos`; false when any is not a digit.
bool ReadDigits(std::string_view text, size_t pos, size_t count, int& out) {
  // Checking the length first keeps text[i] in range for input that is cut short.
  if (pos + count > text.size()) return false;
  // On failure `out` may hold a partly read number, so callers must drop it when the result is
  // false.
  out = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// A position past the end gives false instead of reading outside the text, so callers may probe
// for an optional character.
bool Expect(std::string_view text, size_t pos, char c) {
  return pos < text.size() && text[pos] == c;
}

}  // namespace

std::string DateTimeText(WallTime moment) {
  // floor rounds toward the past also before 1970, which keeps moment - day from going negative.
  // One hour before the epoch becomes the previous day at 23:00; truncation would give the epoch
  // day and -1 hour.
  const auto day = std::chrono::floor<days>(moment);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss<milliseconds> clock{moment - day};
  char buffer[40];
  std::snprintf(
      buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return buffer;
}

std::optional<WallTime> ParseDateTimeText(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
  // Fixed positions: YYYY-MM-DDTHH:MM:SS then ".fff" or nothing, then "Z".
  if (!ReadDigits(text, 0, 4, year) || !Expect(text, 4, '-') || !ReadDigits(text, 5, 2, month) ||
      !Expect(text, 7, '-') || !ReadDigits(text, 8, 2, day) || !Expect(text, 10, 'T') ||
      !ReadDigits(text, 11, 2, hour) || !Expect(text, 13, ':') ||
      !ReadDigits(text, 14, 2, minute) || !Expect(text, 16, ':') ||
      !ReadDigits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The date and time take 19 characters, so "Z" belongs at 19, or at 23 after a point and three
  // digits.
  size_t pos = 19;
  if (Expect(text, pos, '.')) {
    if (!ReadDigits(text, pos + 1, 3, millis)) return std::nullopt;
    pos += 4;
  }
  // "Z" must also be the last character, which refuses trailing text.
  if (!Expect(text, pos, 'Z') || pos + 1 != text.size()) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(year),
                                        std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  // Two digits can still spell month 13 or the 30th of February, and ok() catches those. A leap
  // second written as 60 is refused.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return WallTime{std::chrono::sys_days(ymd)} + std::chrono::hours(hour) +
         std::chrono::minutes(minute) + std::chrono::seconds(second) + milliseconds(millis);
}

WallTime ParseDateTimeOrNow(std::string_view text, std::string_view what) {
  if (auto moment = ParseDateTimeText(text)) return *moment;
  // The caller gets an ordinary moment and cannot tell this fallback from a parsed one, except by
  // the log line.
  const WallTime now = WallClock::Now();
  engine::LogWarning("ECONOMY: date-time \"", text, "\" of ", what,
                     " is not in the stored form (2026-12-23T01:54:42.000Z); taken as now");
  return now;
}

WallTime ZeroDateTime() {
  return WallTime{std::chrono::sys_days(std::chrono::year(1) / 1 / 1)};
}

}  // namespace prismdrop
