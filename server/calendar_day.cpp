// Time zones from fixed offsets or TZif files, and the calendar day they give for an instant.
#include "server/calendar_day.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace prismdrop::server {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// "+05:30", "-8", "+0100" after an optional "UTC"/"GMT"; nullopt when not an offset.
std::optional<int32_t> ParseOffset(std::string text) {
  // "UTC+01:00" goes on as "+01:00"; a bare "UTC" becomes empty and fails the length check below.
  if (text.rfind("UTC", 0) == 0 || text.rfind("GMT", 0) == 0) text = text.substr(3);
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  std::string digits;
  for (size_t i = 1; i < text.size(); ++i) {
    // A colon counts only at index 3, after the sign and two digits: "+05:30" passes, "+5:30" does
    // not.
    if (text[i] == ':' && i == 3) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits += text[i];
  }
  int hours = 0;
  int minutes = 0;
  // At least one digit is present here, because the character after the sign had to be one, so
  // std::stoi has something to convert.
  if (digits.size() <= 2) {
    hours = std::stoi(digits);
  } else if (digits.size() == 4) {
    hours = std::stoi(digits.substr(0, 2));
    minutes = std::stoi(digits.substr(2));
  } else {
    return std::nullopt;
  }
  if (hours > 14 || minutes > 59) return std::nullopt;
  // The sign covers the minutes too: "-08:30" gives -(28800 + 1800) = -30600.
  return sign * (hours * 3600 + minutes * 60);
}

// Zone names become paths under the database folder, so only the characters of real names are
// accepted and nothing can climb out of the folder.
bool IsZoneName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' ||
      name.find("..") != std::string::npos) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '_' || c == '-' || c == '+';
  });
}

// Answers nullopt only if the file cannot be opened. An empty file gives an empty string, which
// FromTzif refuses for its missing "TZif" mark.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Big-endian reader over a byte string; `ok` turns false on reading past the end.
struct Reader {
  // A reference, so the string must outlive the reader.
  const std::string& bytes;
  size_t pos = 0;
  // Never set back to true, so a caller can make many reads and check once at the end.
  bool ok = true;

  int64_t Int(int size) {
    if (pos + static_cast<size_t>(size) > bytes.size()) {
      ok = false;
      return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      value = (value << 8) | static_cast<unsigned char>(bytes[pos++]);
    }
    // Four-byte values are signed: FF FF F1 F0 reads as -3600, an offset west of UTC. Single bytes
    // stay 0 to 255, as type indexes need.
    if (size == 4) return static_cast<int32_t>(static_cast<uint32_t>(value));
    if (size == 1) return static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
  }
  void Skip(size_t count) {
    if (pos + count > bytes.size()) ok = false;
    // Stopping at the end keeps `pos` within the string; the compare in ReadHeader would throw for
    // a position beyond it.
    pos = std::min(bytes.size(), pos + count);
  }
};

struct TzifCounts {
  int64_t isut, isstd, leap, time, type, chars;
};

bool ReadHeader(Reader& in, char& version, TzifCounts& counts) {
  if (in.bytes.compare(in.pos, 4, "TZif") != 0) return false;
  in.Skip(4);
  // Only peeks at the version byte; the skip of 16 below passes it together with the 15 reserved
  // bytes.
  version = in.pos < in.bytes.size() ? in.bytes[in.pos] : '\0';
  in.Skip(16);
  // Braces evaluate left to right, so the six reads follow the field order of TzifCounts, which is
  // the order in the file.
  counts = {in.Int(4), in.Int(4), in.Int(4), in.Int(4), in.Int(4), in.Int(4)};
  // The counts size vectors and skips, where a negative one would turn into a huge size_t. Types
  // stop at 256 because a transition names its type in one byte.
  return in.ok && counts.type >= 1 && counts.type <= 256 && counts.time >= 0 &&
         counts.time <= 100000 && counts.leap >= 0 && counts.chars >= 0 && counts.isut >= 0 &&
         counts.isstd >= 0;
}

// The footer of a version 2+ file, after the 64-bit block: "\n<POSIX TZ rule>\n". An empty
// rule is allowed (no rule); one that does not parse makes the file malformed.
bool ReadFooter(Reader& in, const TzifCounts& counts, std::optional<PosixZoneRule>& rule) {
  // Expects the reader just past the type records. What remains before the footer is the
  // abbreviations, 12 bytes per leap second (8 for the instant, 4 for the correction) and the two
  // indicator arrays.
  in.Skip(static_cast<size_t>(counts.chars + counts.leap * 12 + counts.isstd + counts.isut));
  if (!in.ok || in.pos >= in.bytes.size() || in.bytes[in.pos] != '\n') return false;
  const size_t end = in.bytes.find('\n', in.pos + 1);
  if (end == std::string::npos) return false;
  const std::string_view text(in.bytes.data() + in.pos + 1, end - in.pos - 1);
  if (text.empty()) return true;
  rule = PosixZoneRule::Parse(text);
  return rule.has_value();
}

}  // namespace

std::optional<TimeZone> TimeZone::FromPosixRule(const std::string& text) {
  auto rule = PosixZoneRule::Parse(text);
  if (!rule) return std::nullopt;
  TimeZone zone;
  // With a rule and no transitions, OffsetAt asks the rule for every instant and does not reach
  // this value.
  zone.initial_offset_ = rule->OffsetAt(0);
  zone.rule_ = rule;
  return zone;
}

TimeZone TimeZone::Fixed(int32_t offset_seconds) {
  TimeZone zone;
  zone.initial_offset_ = offset_seconds;
  return zone;
}

std::optional<TimeZone> TimeZone::FromTzif(const std::string& bytes) {
  Reader in{bytes};
  char version = '\0';
  TzifCounts counts{};
  if (!ReadHeader(in, version, counts)) return std::nullopt;
  int time_size = 4;
  if (version >= '2') {
    // Skip the 32-bit block; the second header describes the 64-bit block that follows it.
    in.Skip(static_cast<size_t>(counts.time * 5 + counts.type * 6 + counts.chars + counts.leap * 8 +
                                counts.isstd + counts.isut));
    if (!in.ok || !ReadHeader(in, version, counts)) return std::nullopt;
    time_size = 8;
  }
  // The block stores all instants first, then all type indexes, then the type records, so the
  // three loops must keep this order.
  std::vector<int64_t> times(static_cast<size_t>(counts.time));
  for (auto& time : times) time = in.Int(time_size);
  std::vector<int64_t> types(static_cast<size_t>(counts.time));
  for (auto& type : types) type = in.Int(1);
  std::vector<int32_t> offsets(static_cast<size_t>(counts.type));
  for (auto& offset : offsets) {
    offset = static_cast<int32_t>(in.Int(4));
    in.Skip(2);  // is-DST flag and abbreviation index
  }
  // One check covers all reads above, since a failed read leaves `ok` false.
  if (!in.ok || offsets.empty()) return std::nullopt;
  TimeZone zone;
  if (version >= '2' && !ReadFooter(in, counts, zone.rule_)) return std::nullopt;
  zone.initial_offset_ = offsets.front();
  for (size_t i = 0; i < times.size(); ++i) {
    if (types[i] >= counts.type) return std::nullopt;
    // OffsetAt searches by bisection, which needs strictly ascending instants.
    if (i > 0 && times[i] <= times[i - 1]) return std::nullopt;
    zone.transitions_.push_back(times[i]);
    // Stores the offset itself instead of the type index; both vectors grow together, so one index
    // serves both.
    zone.offsets_after_.push_back(offsets[static_cast<size_t>(types[i])]);
  }
  return zone;
}

std::optional<TimeZone> TimeZone::Load(const std::string& name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<TimeZone> {
    if (error != nullptr) *error = "time zone '" + name + "': " + why;
    return std::nullopt;
  };
  if (name == "UTC" || name == "GMT" || name == "Z") return Fixed(0);
  if (auto offset = ParseOffset(name)) return Fixed(*offset);
  // "local" never fails: an unusable TZ falls through to /etc/localtime, and that to UTC.
  if (name == "local") {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
      std::string from_env = tz[0] == ':' ? tz + 1 : tz;
      // A value such as "EST5EDT" is both a possible zone name and a rule; the file is tried
      // first. Rules with commas or dots fail this check and go straight to the rule parser.
      if (IsZoneName(from_env)) {
        if (auto bytes = ReadFile("/usr/share/zoneinfo/" + from_env)) {
          if (auto zone = FromTzif(*bytes)) return zone;
        }
      }
      if (auto zone = FromPosixRule(from_env)) return zone;  // TZ="CET-1CEST,M3.5.0,M10.5.0/3"
    }
    if (auto bytes = ReadFile("/etc/localtime")) {
      if (auto zone = FromTzif(*bytes)) return zone;
    }
    return Fixed(0);
  }
  if (!IsZoneName(name)) return fail("expected local, UTC, +HH:MM or a zone name");
  auto bytes = ReadFile("/usr/share/zoneinfo/" + name);
  if (!bytes) return fail("no such zone in /usr/share/zoneinfo");
  auto zone = FromTzif(*bytes);
  if (!zone) return fail("the zone file is not a valid TZif file");
  return zone;
}

int32_t TimeZone::OffsetAt(int64_t unix_seconds) const {
  if (rule_ && (transitions_.empty() || unix_seconds >= transitions_.back())) {
    return rule_->OffsetAt(unix_seconds);
  }
  // Finds the first transition after the instant, so the one before it applies, and an instant
  // exactly on a transition already has the new offset. With transitions 100 and 200, instant 100
  // finds index 1 and takes offsets_after_[0]; 99 finds index 0 and takes the initial offset.
  auto after = std::upper_bound(transitions_.begin(), transitions_.end(), unix_seconds);
  if (after == transitions_.begin()) return initial_offset_;
  return offsets_after_[static_cast<size_t>(after - transitions_.begin() - 1)];
}

int64_t TimeZone::DayNumber(int64_t unix_seconds) const {
  // Rounds down, so one second before 1970 in UTC is day -1, not 0. At +05:30, 1798068600 + 19800
  // = 1798088400 falls on day 20811, while UTC is still on 20810.
  return FloorDiv(unix_seconds + OffsetAt(unix_seconds), kSecondsPerDay);
}

std::string DayText(int64_t day_number) {
  const CivilDate date = CivilFromDays(day_number);
  // Fits even three 20-character numbers, two dashes and the terminator, 63 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(date.year),
                static_cast<long long>(date.month), static_cast<long long>(date.day));
  return text;
}

}  // namespace prismdrop::server
