// Input: touch phases across frames, quick taps, the mouse as finger 0, key edges.
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Drives Input through whole frames: each test injects raw events, lets a TestWorld run frames,
// and reads the touch or key state that the last frame left. Injected events have no effect until
// a frame runs, so the number of frames between injection and check is part of what is tested.
// Several checks depend on a phase or edge lasting exactly one frame.
TEST(InputTest, ATouchGoesThroughItsPhases) {
  TestWorld world;
  Input::InjectTouchDown(0, {10, 20});
  world.RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  world.RunFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::InjectTouchMove(0, {15, 20});
  Input::InjectTouchMove(0, {18, 24});
  world.RunFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Both moves count: (5, 0) plus (3, 4).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{8, 4}));
  EXPECT_EQ(Input::mousePosition(), (Vector2{18, 24}));
  Input::InjectTouchUp(0, {18, 24});
  world.RunFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The ended touch is dropped at the start of this frame.
  world.RunFrames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputTest, APressAndReleaseBetweenTwoFramesIsNotLost) {
  TestWorld world;
  Input::InjectTouchDown(0, {5, 5});
  Input::InjectTouchUp(0, {5, 5});
  Input::InjectKeyDown(KeyCode::Escape);
  Input::InjectKeyUp(KeyCode::Escape);
  // Only the presses apply now; both releases wait for the second frame.
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST(InputTest, SeveralFingersAreTrackedApart) {
  TestWorld world;
  Input::InjectTouchDown(0, {1, 1});
  Input::InjectTouchDown(1, {100, 100});
  world.RunFrames(1);
  EXPECT_EQ(Input::touchCount(), 2);
  Input::InjectTouchUp(1, {100, 100});
  // The first frame shows finger 1 as Ended and the second removes it.
  world.RunFrames(2);
  // A default touch also has finger 0, so without this count the next check would pass with no
  // touch left.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Began);  // out of range: a default touch
}

TEST(InputTest, HeldKeysAndStrayEvents) {
  TestWorld world;
  Input::InjectKeyUp(KeyCode::A);     // release without a press
  Input::InjectTouchUp(3, {0, 0});    // finger never pressed
  Input::InjectTouchMove(4, {0, 0});  // hover
  world.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
  EXPECT_EQ(Input::touchCount(), 0);
  world.PressKey(KeyCode::Space);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  Input::InjectKeyDown(KeyCode::W);
  // The down edge shows in the first of these frames only; the held bit stays.
  world.RunFrames(3);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
}

}  // namespace
}  // namespace engine
