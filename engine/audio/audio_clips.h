// Clips by resource path: "sounds/click" is synthesised from assets/sounds/click.json (a sound
// recipe) or read from click.wav / click.ogg. Loaded clips are kept for later requests.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioClips {
 public:
  // Sample rate recipes are rendered at, in Hz.
  static constexpr int kSampleRate = 44100;

  // The clip of `resourcePath`; null (logged) when absent or broken.
  static AudioClipPtr Load(const std::string& resourcePath);
  static void Clear();
};

}  // namespace engine
