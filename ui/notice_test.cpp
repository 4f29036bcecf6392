// The notice: shown before any scene, kept across a scene load, replaced by a newer one, drawn
// above every other canvas, gone when its time is up, and written to the log.
#include "ui/notice.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/ui_input.h"
#include "engine/testing/test_world.h"

namespace prismdrop {

namespace {

TEST(NoticeTest, ShowsOverAnyScreenForAFewSecondsAndANewOneReplacesIt) {
  engine::testing::TestWorld world;
  EXPECT_EQ(Notice::CurrentText(), "");
  Notice::Show("Using the game server at game.example:9000.");
  EXPECT_EQ(Notice::CurrentText(), "Using the game server at game.example:9000.");
  EXPECT_TRUE(world.log().Contains("Notice: Using the game server at game.example:9000."));

  ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 100}]}]})"));
  world.RunFrames(2);
  EXPECT_EQ(Notice::CurrentText(), "Using the game server at game.example:9000.");
  int highest = 0;
  engine::Canvas* top = nullptr;
  for (engine::Canvas* canvas : engine::Canvas::rootCanvases()) {
    if (!top || canvas->sortingOrder > highest) top = canvas, highest = canvas->sortingOrder;
  }
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject().name(), "Notice") << "drawn above every other canvas";

  world.RunSeconds(Notice::kShowSeconds - 1.0f);
  Notice::Show("Second notice.");
  world.RunSeconds(Notice::kShowSeconds - 1.0f);
  EXPECT_EQ(Notice::CurrentText(), "Second notice.") << "a new notice restarts the time";
  world.RunSeconds(1.5f);
  EXPECT_EQ(Notice::CurrentText(), "");
  Notice::Show("Third notice.");
  EXPECT_EQ(Notice::CurrentText(), "Third notice.") << "a hidden notice can show again";
}

// A notice over a panel's top (where the Close buttons are) never takes the finger.
TEST(NoticeTest, ATapOnTheNoticeReachesWhatIsUnderIt) {
  engine::testing::TestWorld world;
  Notice::Show("Can't reach the game server — nothing was charged.");
  world.RunFrames(1);
  for (const engine::Vector2 point : {engine::Vector2{270, 60}, engine::Vector2{500, 120}}) {
    EXPECT_EQ(engine::UiInput::RaycastUI(point), nullptr) << point.x << "," << point.y;
  }
}

TEST(NoticeTest, AResetOfTheEngineTakesTheNoticeWithIt) {
  {
    engine::testing::TestWorld world;
    Notice::Show("Before the reset.");
  }
  engine::testing::TestWorld world;
  EXPECT_EQ(Notice::CurrentText(), "");
  Notice::Show("After the reset.");
  EXPECT_EQ(Notice::CurrentText(), "After the reset.");
}

}  // namespace

}  // namespace prismdrop
