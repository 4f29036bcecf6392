// Registration of the audio components with the scene loader.
#pragma once

#include "engine/core/component_registry.h"

namespace engine {

// AudioSource: "clip" (a sound resource path, see AudioClips), "volume", "loop", "playOnAwake",
// "mute"; methods "Play" and "Stop".
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
