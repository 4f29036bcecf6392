// Backoff: how long to wait before trying the server again after a failed try. The first wait is
// 1 s and each failure doubles it up to 5 minutes; every wait is shortened by a random part of
// up to a fifth, so that devices that lost the server together do not all come back at the same
// moment. A success starts again from 1 s.
#pragma once

#include <functional>

namespace prismdrop {

class Backoff {
 public:
  static constexpr double kFirstSeconds = 1.0;
  static constexpr double kLongestSeconds = 300.0;
  static constexpr double kJitter = 0.2;  // the largest part of a wait taken off at random

  // `unitRandom` gives numbers in [0, 1) (by default a generator of the timer's own).
  explicit Backoff(std::function<double()> unitRandom = {});

  // The wait before the next try, in seconds: within [1 - kJitter, 1] times the nominal wait,
  // which then doubles (up to kLongestSeconds).
  double NextDelay();
  // After a success: the next wait is the first one again.
  void Reset() { nominal_ = kFirstSeconds; }

 private:
  std::function<double()> unitRandom_;
  double nominal_ = kFirstSeconds;
};

}  // namespace prismdrop
