// The one text form of stored date-times: ISO 8601 in UTC with milliseconds,
// "2026-12-23T01:54:42.125Z". It does not depend on the device's locale or time zone, and a moment
// written and read back is the same moment. Reading also takes the form without the fraction
// ("2026-12-23T01:54:42Z").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "economy/wall_clock.h"

namespace prismdrop {

// The text of `moment`.
std::string DateTimeText(WallTime moment);
// The moment of `text`, or nullopt when it is not in the form above (or names no real date).
std::optional<WallTime> ParseDateTimeText(std::string_view text);
// Like ParseDateTimeText, but text that does not parse counts as the current moment and logs one
// line naming `what` (the settings key or field) and the text.
WallTime ParseDateTimeOrNow(std::string_view text, std::string_view what);

// The zero moment, 0001-01-01T00:00:00.000Z: what an unset date-time field holds.
WallTime ZeroDateTime();

}  // namespace prismdrop
