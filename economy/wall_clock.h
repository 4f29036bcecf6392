// The wall clock the economy reads for the few things that must follow real time while the game
// is closed: the life-restore catch-up and the rewarded-advertisement limit stamps. Gameplay time
// never comes from here (it is the engine's Time). Tests install a clock of their own.
#pragma once

#include <chrono>

namespace prismdrop {

// A moment in UTC, kept to the millisecond: the stored text form carries milliseconds, so a
// moment written and read back is the same moment.
using WallTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Where the wall clock reads the moment from.
class WallTimeSource {
 public:
  virtual WallTime Now() const = 0;

 protected:
  ~WallTimeSource() = default;
};

// A clock that stands at one moment until moved: a test fixture owns one and installs it.
class FixedWallClock final : public WallTimeSource {
 public:
  explicit FixedWallClock(WallTime moment) : moment_(moment) {}
  WallTime Now() const override { return moment_; }
  void Advance(std::chrono::milliseconds by) { moment_ += by; }

 private:
  WallTime moment_;
};

class WallClock {
 public:
  // The current moment from the installed source (the system clock unless one is installed).
  static WallTime Now();
  // Reads the moment from `source` from now on. The source is not owned: its owner keeps it
  // alive and calls Reset before it goes.
  static void Use(const WallTimeSource& source);
  // Back to the system clock.
  static void Reset();
};

}  // namespace prismdrop
