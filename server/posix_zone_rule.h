// A POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3": standard and summer offsets and the
// yearly dates of the change. A TZif file ends with one, which gives the offsets after its last
// transition (slim files stop listing transitions once the rule describes them; fat ones at 2037).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace prismdrop::server {

class PosixZoneRule {
 public:
  // Parses `text` (also the forms of RFC 8536: "<+0330>-3:30", times from -167 to 167 hours);
  // nullopt when it is not a rule.
  static std::optional<PosixZoneRule> Parse(std::string_view text);

  // Seconds east of UTC at the instant `unix_seconds`.
  int32_t OffsetAt(int64_t unix_seconds) const;

  // One end of summer time: a day of the year and the local time of day of the change.
  struct ChangeDate {
    enum class Kind { kJulianNoLeap, kZeroBased, kMonthWeekDay } kind = Kind::kMonthWeekDay;
    int day = 0;          // Jn: 1 to 365 (29 February never counted); n: 0 to 365
    int month = 0;        // Mm.w.d: 1 to 12
    int week = 0;         // 1 to 5 (5: the last such weekday of the month)
    int weekday = 0;      // 0 Sunday to 6 Saturday
    int32_t time = 7200;  // seconds after local midnight, -167 h to 167 h (default 02:00)
  };

 private:
  // The instant summer time starts or ends in `year`, from the offset in force before it.
  static int64_t ChangeInstant(const ChangeDate& date, int64_t year, int32_t offset_before);

  int32_t standard_ = 0;  // seconds east of UTC
  int32_t summer_ = 0;
  bool has_summer_ = false;
  ChangeDate start_, end_;
};

// a / b rounded towards minus infinity.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (month 1 to 12, day 1 to 31).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
struct CivilDate {
  int64_t year, month, day;
};
CivilDate CivilFromDays(int64_t day_number);

}  // namespace prismdrop::server
