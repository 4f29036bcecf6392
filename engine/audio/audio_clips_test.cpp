// Clips loaded by resource path: recipes synthesised, missing sounds refused.
#include "engine/audio/audio_clips.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Checks that a recipe yields a playable clip that later requests share, and that paths without a
// usable sound give null.
TEST(AudioClips, RecipesAreSynthesisedOnceAndKept) {
  AudioClips::Clear();
  const AudioClipPtr click = AudioClips::Load("sounds/click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name(), "click");
  EXPECT_EQ(click->sampleRate(), AudioClips::kSampleRate);
  EXPECT_GT(click->length(), 0.0);
  // Shared pointers compare by address, so this shows the cached clip came back, not an equal
  // copy.
  EXPECT_EQ(AudioClips::Load("sounds/click"), click);
}

TEST(AudioClips, MissingOrEscapingPathsGiveNoClip) {
  LogCapture log;
  EXPECT_FALSE(AudioClips::Load("sounds/no-such-sound"));
  EXPECT_FALSE(AudioClips::Load("../etc/passwd"));
  EXPECT_TRUE(log.Contains("no sound \"sounds/no-such-sound\""));
}

}  // namespace
}  // namespace engine
