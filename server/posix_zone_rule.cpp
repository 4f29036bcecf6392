// Parsing POSIX TZ rules and the offset they give at an instant.
#include "server/posix_zone_rule.h"

#include <cctype>

namespace prismdrop::server {

namespace {

// Reads a rule text from left to right into two offsets and two yearly change dates, then answers
// the offset at an instant by turning both dates into instants of that year and seeing which side
// of them it falls on. Everything rests on day numbers counted from 1970-01-01, which the two
// calendar conversions provide.
constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kHour = 3600;

bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A cursor over the rule text; every reader answers false (and leaves the rule refused) when
// the text does not have the expected form.
struct RuleText {
  std::string_view text;
  size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  bool Take(char c) {
    if (AtEnd() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  bool Number(int max, int& out) {
    const size_t begin = pos;
    out = 0;
    // Stopping after four digits keeps the value from overflowing; a fifth digit stays in the text
    // and makes the next reader fail.
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - begin < 4) {
      out = out * 10 + (text[pos++] - '0');
    }
    return pos > begin && out <= max;
  }
  // A zone abbreviation: three or more letters, or anything but '>' between '<' and '>'.
  bool Name() {
    if (Take('<')) {
      const size_t close = text.find('>', pos);
      if (close == std::string_view::npos || close == pos) return false;
      pos = close + 1;
      return true;
    }
    const size_t begin = pos;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text[pos]))) ++pos;
    return pos - begin >= 3;
  }
  // [+-]hh[:mm[:ss]] in seconds, hours at most `max_hours`.
  bool Duration(int max_hours, int32_t& out) {
    // The sign is kept apart from the hours so that "-0:30" gives -1800 and does not lose its
    // minus.
    int sign = 1;
    if (Take('-')) {
      sign = -1;
    } else {
      Take('+');
    }
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!Number(max_hours, hours)) return false;
    if (Take(':') && (!Number(59, minutes) || (Take(':') && !Number(59, seconds)))) return false;
    out = sign * (hours * kHour + minutes * 60 + seconds);
    return true;
  }
  bool Date(PosixZoneRule::ChangeDate& date) {
    using Kind = PosixZoneRule::ChangeDate::Kind;
    if (Take('J')) {
      date.kind = Kind::kJulianNoLeap;
      if (!Number(365, date.day) || date.day < 1) return false;
    } else if (Take('M')) {
      date.kind = Kind::kMonthWeekDay;
      if (!Number(12, date.month) || date.month < 1 || !Take('.') || !Number(5, date.week) ||
          date.week < 1 || !Take('.') || !Number(6, date.weekday)) {
        return false;
      }
    } else {
      date.kind = Kind::kZeroBased;
      if (!Number(365, date.day)) return false;
    }
    // Without a "/time" the date keeps its default of 02:00.
    return !Take('/') || Duration(167, date.time);
  }
};

}  // namespace

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yoe = year - era * 400;
  // Days since 1 March. For 1970-01-01 this is (153 * 10 + 2) / 5 = 306; with year 369 of era 4,
  // the sum below comes to 719468 - 719468 = 0.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t day_number) {
  const int64_t z = day_number + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 0 has doe 135080, so (135080 - 92 + 3 - 0)
  // / 365 gives year 369 again.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::optional<PosixZoneRule> PosixZoneRule::Parse(std::string_view text) {
  RuleText in{text};
  PosixZoneRule rule;
  int32_t west = 0;  // POSIX offsets count hours west of Greenwich
  if (!in.Name() || !in.Duration(24, west)) return std::nullopt;
  // "CET-1" reads as -3600 west and becomes 3600 east.
  rule.standard_ = -west;
  if (in.AtEnd()) return rule;
  if (!in.Name()) return std::nullopt;
  rule.has_summer_ = true;
  // Summer time is one hour ahead of standard time unless the rule gives its own offset.
  rule.summer_ = rule.standard_ + kHour;
  if (!in.AtEnd() && in.text[in.pos] != ',') {
    if (!in.Duration(24, west)) return std::nullopt;
    rule.summer_ = -west;
  }
  if (in.AtEnd()) {
    // No dates given: the rule of the United States since 2007.
    rule.start_ = {ChangeDate::Kind::kMonthWeekDay, 0, 3, 2, 0, 7200};
    rule.end_ = {ChangeDate::Kind::kMonthWeekDay, 0, 11, 1, 0, 7200};
    return rule;
  }
  if (!in.Take(',') || !in.Date(rule.start_) || !in.Take(',') || !in.Date(rule.end_) ||
      !in.AtEnd()) {
    return std::nullopt;
  }
  return rule;
}

int64_t PosixZoneRule::ChangeInstant(const ChangeDate& date, int64_t year, int32_t offset_before) {
  int64_t day = DaysFromCivil(year, 1, 1);
  switch (date.kind) {
    case ChangeDate::Kind::kJulianNoLeap:
      // J60 is 1 March in every year, so from there on a leap year needs one day more.
      day += date.day - 1 + (IsLeapYear(year) && date.day >= 60 ? 1 : 0);
      break;
    case ChangeDate::Kind::kZeroBased:
      day += date.day;
      break;
    case ChangeDate::Kind::kMonthWeekDay: {
      const int64_t first = DaysFromCivil(year, date.month, 1);
      const int first_weekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 1970-01-01: Thu
      // First such weekday, then whole weeks. M10.5.0 in 2024: 1 October is a Tuesday, so 1 + 5 +
      // 28 = 34, which the loop brings back to Sunday the 27th.
      int month_day = 1 + (date.weekday - first_weekday + 7) % 7 + (date.week - 1) * 7;
      while (month_day > DaysInMonth(year, date.month)) month_day -= 7;
      day = first + month_day - 1;
      break;
    }
  }
  // The change is given in the local time in force before it: 03:00 at offset 7200 is 01:00 UTC.
  return day * kSecondsPerDay + date.time - offset_before;
}

int32_t PosixZoneRule::OffsetAt(int64_t unix_seconds) const {
  if (!has_summer_) return standard_;
  // The standard offset is enough to pick the year: where summer time spans New Year, the hour in
  // doubt is summer in both years.
  const int64_t year = CivilFromDays(FloorDiv(unix_seconds + standard_, kSecondsPerDay)).year;
  const int64_t start = ChangeInstant(start_, year, standard_);
  const int64_t end = ChangeInstant(end_, year, summer_);
  // Northern zones have summer time inside the year, southern ones across its turn.
  const bool summer = start < end ? (unix_seconds >= start && unix_seconds < end)
                                  : !(unix_seconds >= end && unix_seconds < start);
  return summer ? summer_ : standard_;
}

}  // namespace prismdrop::server
