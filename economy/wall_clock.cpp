// The wall clock and its installed source.
#include "economy/wall_clock.h"

namespace prismdrop {

namespace {

// The installed source; null reads the system clock.
const WallTimeSource*& Installed() {
  static const WallTimeSource* source = nullptr;
  return source;
}

}  // namespace

WallTime WallClock::Now() {
  if (const WallTimeSource* source = Installed()) return source->Now();
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void WallClock::Use(const WallTimeSource& source) {
  Installed() = &source;
}

void WallClock::Reset() {
  Installed() = nullptr;
}

}  // namespace prismdrop
