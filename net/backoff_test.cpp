// The retry wait: 1 s doubling to 5 minutes, shortened at random by up to a fifth, and back to
// 1 s after a success.
#include "net/backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace prismdrop {

namespace {

std::vector<double> Delays(Backoff& backoff, int count) {
  std::vector<double> delays;
  for (int i = 0; i < count; ++i) delays.push_back(backoff.NextDelay());
  return delays;
}

TEST(BackoffTest, DoublesFromOneSecondToFiveMinutesWithinItsJitter) {
  const std::vector<double> nominal = {1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
  struct Case {
    const char* name;
    double unit;    // what the generator gives
    double factor;  // the part of the nominal wait that is left
  };
  for (const Case c : {Case{"no jitter", 0.0, 1.0}, Case{"half", 0.5, 0.9},
                       Case{"all but nothing", 0.999999, 0.8}}) {
    SCOPED_TRACE(c.name);
    Backoff backoff([&c] { return c.unit; });
    const std::vector<double> delays = Delays(backoff, static_cast<int>(nominal.size()));
    for (size_t i = 0; i < nominal.size(); ++i)
      EXPECT_NEAR(delays[i], nominal[i] * c.factor, 1e-3) << "try " << i;
  }
}

TEST(BackoffTest, ASuccessStartsAgainFromOneSecond) {
  Backoff backoff([] { return 0.0; });
  Delays(backoff, 12);
  backoff.Reset();
  EXPECT_EQ(Delays(backoff, 3), (std::vector<double>{1, 2, 4}));
}

TEST(BackoffTest, TheOwnGeneratorStaysWithinTheBounds) {
  Backoff backoff;
  for (double nominal : {1.0, 2.0, 4.0, 8.0}) {
    const double delay = backoff.NextDelay();
    EXPECT_GE(delay, nominal * (1.0 - Backoff::kJitter));
    EXPECT_LE(delay, nominal);
  }
}

}  // namespace

}  // namespace prismdrop
