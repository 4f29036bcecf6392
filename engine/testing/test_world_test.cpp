// The harness itself: world-point touches, screenshots and recorded sounds.
#include "engine/testing/test_world.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/graphics/camera.h"

namespace engine::testing {
namespace {

// Checks the harness on itself: touches given as world points, the offscreen picture and the
// record of played clips. Each test builds its own TestWorld, and the first two try the call
// before its camera or display exists, expect false, then set that up and expect success.
TEST(TestWorldTest, WorldPointTouchesGoThroughTheMainCamera) {
  TestWorld world;
  EXPECT_FALSE(world.TapAtWorld({0, 0, 0}));
  EXPECT_TRUE(world.log().Contains("no main camera"));
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  Camera* camera = cam->AddComponent<Camera>();
  // The touch is only queued here; the frame run next makes it visible to Input, so the checks
  // have to follow RunFrames.
  ASSERT_TRUE(world.TouchDownAtWorld({1, 2, 0}));
  world.RunFrames(1);
  Vector2 expected = camera->WorldToScreenPoint({1, 2, 0}).xy();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_NEAR(Input::mousePosition().x, expected.x, 1e-3f);
  EXPECT_NEAR(Input::mousePosition().y, expected.y, 1e-3f);
}

TEST(TestWorldTest, SavesThePictureOfTheSceneAsPng) {
  TestWorld world;
  EXPECT_FALSE(world.SavePng(world.dataDir() / "none.png"));
  world.EnableDisplay({64, 96});
  GameObject::Create("Main Camera")->AddComponent<Camera>();
  world.RunFrames(1);
  auto file = world.dataDir() / "shot.png";
  ASSERT_TRUE(world.SavePng(file));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
}

TEST(TestWorldTest, RecordsPlayedSoundsAndStartsCleanEachTime) {
  {
    TestWorld world;
    auto* source = GameObject::Create("Sound")->AddComponent<AudioSource>();
    source->PlayOneShot(AudioClip::FromSamples("click", std::vector<int16_t>(100, 0), 44100));
    EXPECT_EQ(world.playedSounds(), std::vector<std::string>{"click"});
    world.ClearSounds();
    EXPECT_TRUE(world.playedSounds().empty());
    // This clip is left in the record when the world ends, so the empty list of the next world
    // shows that a new harness starts over without ClearSounds.
    source->PlayOneShot(AudioClip::FromSamples("swish", std::vector<int16_t>(100, 0), 44100));
  }
  TestWorld next;
  EXPECT_TRUE(next.playedSounds().empty());
}

}  // namespace
}  // namespace engine::testing
