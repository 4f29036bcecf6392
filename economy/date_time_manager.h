// DateTimeManager: date-time helpers over the stored settings. A key holds a moment as text in
// the stored form (economy/date_time_text.h); the period tests say whether a day, an hour or a
// minute has passed since that moment, and put the integer 0 back under the key when it has.
#pragma once

#include <chrono>
#include <string_view>

#include "economy/wall_clock.h"

namespace prismdrop {

// The day-hour-minute split of a span: days counts whole days, hours is 0 to 23 and minutes 0 to
// 59; a span that ends before it starts (a moment in the future) has no positive component.
struct SpanComponents {
  long long days = 0;
  int hours = 0;
  int minutes = 0;
};
SpanComponents SplitSpan(std::chrono::milliseconds span);

class DateTimeManager {
 public:
  static bool IsDayPassed(std::string_view key);
  static bool IsHourPassed(std::string_view key);
  static bool IsMinutesPassed(std::string_view key);
  // Chooses by the wallet's dailyRewardedFrequencyTime: Day, Hour, anything else minutes. Without
  // a wallet the period is a day.
  static bool IsPeriodPassed(std::string_view key);
  // Stores the current moment as text under `key` (the store is not flushed).
  static void SetDateTimeNow(std::string_view key);
  // The moment stored under `key`; the current moment when the key is absent or holds no text
  // (and, logged, when its text does not parse).
  static WallTime GetLastDateTime(std::string_view key);

 private:
  enum class Component { Days, Hours, Minutes };
  static bool IsPassed(std::string_view key, Component component);
};

}  // namespace prismdrop
