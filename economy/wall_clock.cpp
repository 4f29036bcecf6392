// The replaceable wall-clock source.
#include "economy/wall_clock.h"

#include <memory>

namespace prismdrop {

namespace {

std::function<WallTime()>& Source() {
  static std::function<WallTime()> source;
  return source;
}

// The fixed moment of SetFixed, shared with the installed source so Advance can move it.
std::shared_ptr<WallTime>& FixedMoment() {
  static std::shared_ptr<WallTime> moment;
  return moment;
}

}  // namespace

WallTime WallClock::Now() {
  if (Source()) return Source()();
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void WallClock::SetSource(std::function<WallTime()> source) {
  FixedMoment().reset();
  Source() = std::move(source);
}

void WallClock::SetFixed(WallTime moment) {
  auto shared = std::make_shared<WallTime>(moment);
  Source() = [shared] { return *shared; };
  FixedMoment() = shared;
}

void WallClock::Advance(std::chrono::milliseconds by) {
  if (FixedMoment()) {
    *FixedMoment() += by;
  } else {
    const WallTime now = Now() + by;
    SetFixed(now);
  }
}

}  // namespace prismdrop
