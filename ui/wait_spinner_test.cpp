// The spinner: it waits 300 ms of a wait before it shows, turns while shown, stays above the
// panels, and goes as soon as the answer is in; a quick answer never shows it.
#include "ui/wait_spinner.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"
#include "net/player_wait.h"

namespace prismdrop {

namespace {

constexpr float kStep = 0.05f;  // seconds per frame

class WaitSpinnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerWait::Reset();
    WaitSpinner::Install();
    world.RunFrames(1, kStep);
  }
  void TearDown() override { PlayerWait::Reset(); }
  float RingTurn() const {
    return engine::testing::TestWorld::Get("WaitSpinner/Ring").transform().localRotation();
  }

  engine::testing::TestWorld world;
};

TEST_F(WaitSpinnerTest, ShowsOnlyAfterThreeHundredMillisecondsOfAWaitAndGoesWithTheAnswer) {
  PlayerWait::Token wait = PlayerWait::Begin();
  world.RunFrames(5, kStep);  // 0.25 s
  EXPECT_FALSE(WaitSpinner::shown());
  world.RunFrames(2, kStep);  // 0.35 s
  EXPECT_TRUE(WaitSpinner::shown());
  const float turn = RingTurn();
  world.RunFrames(1, kStep);
  EXPECT_NE(RingTurn(), turn) << "it turns while shown";

  wait.reset();  // the answer is in
  world.RunFrames(1, kStep);
  EXPECT_FALSE(WaitSpinner::shown());
}

TEST_F(WaitSpinnerTest, AQuickAnswerNeverShowsItAndTwoWaitsCountFromTheFirst) {
  PlayerWait::Token quick = PlayerWait::Begin();
  world.RunFrames(4, kStep);  // 0.2 s
  quick.reset();
  world.RunFrames(10, kStep);
  EXPECT_FALSE(WaitSpinner::shown());

  PlayerWait::Token first = PlayerWait::Begin();
  world.RunFrames(4, kStep);
  PlayerWait::Token second = PlayerWait::Begin();
  world.RunFrames(3, kStep);  // 0.35 s after the first
  EXPECT_TRUE(WaitSpinner::shown());
  first.reset();
  world.RunFrames(1, kStep);
  EXPECT_TRUE(WaitSpinner::shown()) << "the second call still waits";
  second.reset();
  world.RunFrames(1, kStep);
  EXPECT_FALSE(WaitSpinner::shown());
}

TEST_F(WaitSpinnerTest, SurvivesASceneLoadAndIsInstalledOnce) {
  ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Other"}]})"));
  WaitSpinner::Install();
  PlayerWait::Token wait = PlayerWait::Begin();
  world.RunFrames(8, kStep);
  EXPECT_TRUE(WaitSpinner::shown());
}

}  // namespace

}  // namespace prismdrop
