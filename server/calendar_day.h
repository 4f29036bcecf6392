// The calendar day in the server's configured time zone, which decides when a daily mission
// starts over. Zones are read from the system's time-zone database (TZif files).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/posix_zone_rule.h"

namespace prismdrop::server {

class TimeZone {
 public:
  // "UTC"; a fixed offset "+05:30", "-08:00", "UTC+01:00"; "local" (the TZ variable's zone, else
  // /etc/localtime, else UTC); or a database name such as "Europe/Berlin". Sets `error` and
  // answers nullopt for anything else.
  static std::optional<TimeZone> Load(const std::string& name, std::string* error);

  // A zone that is always `offset_seconds` east of UTC.
  static TimeZone Fixed(int32_t offset_seconds);

  // Parses the contents of a TZif file (versions 1 to 4); nullopt when malformed.
  static std::optional<TimeZone> FromTzif(const std::string& bytes);

  // A zone that follows a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3"); nullopt when malformed.
  static std::optional<TimeZone> FromPosixRule(const std::string& rule);

  // Seconds east of UTC at the instant `unix_seconds`. Past the last transition the file lists
  // (2037 in fat files, much earlier in slim ones) the file's footer rule decides; a file
  // without one keeps the last offset.
  int32_t OffsetAt(int64_t unix_seconds) const;

  // The local calendar date at `unix_seconds` as days since 1970-01-01.
  int64_t DayNumber(int64_t unix_seconds) const;

 private:
  std::vector<int64_t> transitions_;    // instants, ascending
  std::vector<int32_t> offsets_after_;  // offset from each transition on
  int32_t initial_offset_ = 0;          // offset before the first transition
  std::optional<PosixZoneRule> rule_;   // from the last transition on
};

// "2026-12-23" for day number 20810 (days since 1970-01-01).
std::string DayText(int64_t day_number);

}  // namespace prismdrop::server
