// The engine-wide random stream (64-bit Mersenne Twister with our own range mapping, so a seed
// gives the same numbers with any standard library).
#include "engine/core/random.h"

#include <algorithm>
#include <random>

namespace engine {

namespace {

std::mt19937_64& Engine() {
  static std::mt19937_64 engine(5489u);
  return engine;
}

// Uniform integer in [0, bound) without modulo bias.
uint64_t Below(uint64_t bound) {
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t v;
  do {
    v = Engine()();
  } while (v >= limit);
  return v % bound;
}

}  // namespace

void Random::InitState(uint64_t seed) {
  Engine().seed(seed);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Below(span)));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out.
  uint64_t bits = Engine()() >> 40;
  return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::Range(float min, float max) {
  return min + (max - min) * value();
}

uint32_t Random::NextUInt() {
  return static_cast<uint32_t>(Engine()() >> 32);
}

}  // namespace engine
