// The wall clock the economy reads for the few things that must follow real time while the game
// is closed: the life-restore catch-up and the rewarded-advertisement limit stamps. Gameplay time
// never comes from here (it is the engine's Time). Tests replace the source.
#pragma once

#include <chrono>
#include <functional>

namespace prismdrop {

// A moment in UTC, kept to the millisecond: the stored text form carries milliseconds, so a
// moment written and read back is the same moment.
using WallTime = std::chrono::sys_time<std::chrono::milliseconds>;

class WallClock {
 public:
  // The current moment from the installed source (the system clock unless replaced).
  static WallTime Now();
  // Replaces the source; an empty function goes back to the system clock.
  static void SetSource(std::function<WallTime()> source);
  // Test helper: the clock stands at `moment` until moved or reset.
  static void SetFixed(WallTime moment);
  static void Advance(std::chrono::milliseconds by);
  static void Reset() { SetSource(nullptr); }
};

}  // namespace prismdrop
