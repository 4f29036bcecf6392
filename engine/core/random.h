// The engine-wide random generator: one seedable stream, so a seeded run replays the same way.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  // Integer in [min, max) (half-open); min when max <= min.
  static int Range(int min, int max);
  // Float in [min, max] (both ends included).
  static float Range(float min, float max);
  // Float in [0, 1].
  static float value();
  // Raw 32 random bits.
  static uint32_t NextUInt();
};

}  // namespace engine
