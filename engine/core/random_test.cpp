// Random: seeded replay and the ends of each range.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"

namespace engine {
namespace {

// Checks that the random stream replays from a seed and keeps to its ranges. The stream is shared
// by the whole process, so the tests seed it before drawing; otherwise their numbers would depend
// on what ran earlier.
TEST(RandomTest, TheSameSeedGivesTheSameNumbers) {
  auto draw = [] {
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(Random::Range(0, 1000));
    return v;
  };
  Random::InitState(42);
  auto a = draw();
  Random::InitState(42);
  EXPECT_EQ(draw(), a);
  Random::InitState(43);
  EXPECT_NE(draw(), a);
}

TEST(RandomTest, IntegerRangesAreHalfOpenAndCoverEveryValue) {
  Random::InitState(7);
  std::vector<int> counts(5, 0);
  for (int i = 0; i < 5000; ++i) {
    int v = Random::Range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    ++counts[static_cast<size_t>(v)];
  }
  // 5000 draws over five values average 1000 each, so 800 leaves room for chance while still
  // catching a skewed mapping.
  for (int c : counts) EXPECT_GT(c, 800);
  // Empty and reversed ranges return the minimum.
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(3, 1), 3);
  // The upper end is excluded, which leaves -2 as the single possible result.
  EXPECT_EQ(Random::Range(-2, -1), -2);
}

TEST(RandomTest, FloatRangesIncludeBothEnds) {
  Random::InitState(7);
  for (int i = 0; i < 2000; ++i) {
    float v = Random::Range(0.02f, 0.07f);
    ASSERT_GE(v, 0.02f);
    ASSERT_LE(v, 0.07f);
    float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

}  // namespace
}  // namespace engine
