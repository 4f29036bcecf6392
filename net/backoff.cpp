// The doubling wait with its random shortening.
#include "net/backoff.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>

namespace prismdrop {

// The default generator is the timer's own, seeded by the system: the engine's generator is
// seeded for replays, and a wait must not move the boards a replay deals.
Backoff::Backoff(std::function<double()> unitRandom) : unitRandom_(std::move(unitRandom)) {
  if (unitRandom_) return;
  auto generator = std::make_shared<std::minstd_rand>(std::random_device{}());
  unitRandom_ = [generator] {
    return std::uniform_real_distribution<double>(0.0, 1.0)(*generator);
  };
}

double Backoff::NextDelay() {
  const double unit = std::clamp(unitRandom_(), 0.0, 1.0);
  const double delay = nominal_ * (1.0 - kJitter * unit);
  nominal_ = std::min(nominal_ * 2.0, kLongestSeconds);
  return delay;
}

}  // namespace prismdrop
