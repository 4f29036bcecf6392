// The checks of engine/core/check.h as a release build runs them (the tests build with NDEBUG).
#include "engine/core/check.h"

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace {

// Gives each check macro one small function to live in, so the tests can trigger the same place
// repeatedly and count the log lines. Halve logs on every odd value, while AssertPositive logs
// only its first failure.
int Halve(int value) {
  ENGINE_FAIL_RETURN(value % 2 == 0, -1);
  return value / 2;
}

void AssertPositive(int value) {
  ENGINE_ASSERT(value > 0);
}

TEST(Check, AFailedReturnLogsItsConditionFileAndLineEveryTime) {
  engine::testing::TestWorld world;
  EXPECT_EQ(Halve(8), 4);
  EXPECT_TRUE(world.log().texts().empty());
  EXPECT_EQ(Halve(7), -1);
  EXPECT_EQ(Halve(9), -1);
  int lines = 0;
  for (const std::string& text : world.log().texts()) {
    EXPECT_NE(text.find("CHECK: engine/core/check_test.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("value % 2 == 0 failed (returned)"), std::string::npos) << text;
    ++lines;
  }
  EXPECT_EQ(lines, 2);
}

TEST(Check, AReleaseAssertionLogsOncePerPlaceAndGoesOn) {
  engine::testing::TestWorld world;
  AssertPositive(1);
  AssertPositive(0);
  // Silent, because the 0 above already set the static flag of this place. The flag lasts for the
  // whole process, so an earlier failing call from another test would break the count.
  AssertPositive(-3);
  ASSERT_EQ(world.log().texts().size(), 1u);
  EXPECT_NE(world.log().texts()[0].find("value > 0 failed (assertion)"), std::string::npos);
}

}  // namespace
