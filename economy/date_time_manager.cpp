// The period tests and stamps of DateTimeManager.
#include "economy/date_time_manager.h"

#include <string>

#include "economy/date_time_text.h"
#include "economy/init_script.h"
#include "engine/core/settings.h"

namespace prismdrop {

SpanComponents SplitSpan(std::chrono::milliseconds span) {
  using namespace std::chrono;
  // Integer division truncates toward zero, so a span into the future has no positive part.
  const long long ms = span.count();
  SpanComponents c;
  c.days = ms / duration_cast<milliseconds>(days(1)).count();
  c.hours = static_cast<int>((ms / duration_cast<milliseconds>(hours(1)).count()) % 24);
  c.minutes = static_cast<int>((ms / duration_cast<milliseconds>(minutes(1)).count()) % 60);
  return c;
}

bool DateTimeManager::IsPassed(std::string_view key, Component component) {
  const std::string text = engine::Settings::GetString(key);
  if (text.empty()) return true;
  const auto stamp = ParseDateTimeText(text);
  if (!stamp) {
    // Unreadable text counts as now. Writing the stamp back makes the period run from this
    // moment, so the limit it guards clears after one period instead of never.
    ParseDateTimeOrNow(text, key);
    SetDateTimeNow(key);
    return false;
  }
  const SpanComponents span = SplitSpan(WallClock::Now() - *stamp);
  long long part = 0;
  switch (component) {
    case Component::Days:
      part = span.days;
      break;
    case Component::Hours:
      part = span.hours;
      break;
    case Component::Minutes:
      part = span.minutes;
      break;
  }
  if (part <= 0) return false;
  engine::Settings::SetInt(key, 0);
  return true;
}

bool DateTimeManager::IsDayPassed(std::string_view key) {
  return IsPassed(key, Component::Days);
}
bool DateTimeManager::IsHourPassed(std::string_view key) {
  return IsPassed(key, Component::Hours);
}
bool DateTimeManager::IsMinutesPassed(std::string_view key) {
  return IsPassed(key, Component::Minutes);
}

bool DateTimeManager::IsPeriodPassed(std::string_view key) {
  // The wallet's setting; a day when there is no wallet (the period's own default).
  const RewardedAdsTime period = InitScript::Instance
                                     ? InitScript::Instance->dailyRewardedFrequencyTime
                                     : RewardedAdsTime::Day;
  switch (period) {
    case RewardedAdsTime::Day:
      return IsDayPassed(key);
    case RewardedAdsTime::Hour:
      return IsHourPassed(key);
    default:
      return IsMinutesPassed(key);
  }
}

void DateTimeManager::SetDateTimeNow(std::string_view key) {
  engine::Settings::SetString(key, DateTimeText(WallClock::Now()));
}

WallTime DateTimeManager::GetLastDateTime(std::string_view key) {
  const std::string text = engine::Settings::GetString(key);
  if (text.empty()) return WallClock::Now();
  return ParseDateTimeOrNow(text, key);
}

}  // namespace prismdrop
