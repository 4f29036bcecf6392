// Data reader of AudioSource.
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"

namespace engine {

// Tells the scene loader which fields fill an AudioSource and which of its methods can be called
// by name.
void RegisterAudioComponents(ComponentRegistry& registry) {
  registry
      .Add<AudioSource>("AudioSource",
                        [](AudioSource& s, FieldReader& f) {
                          std::string clip;
                          // A missing or empty name leaves the source without a clip; a failed
                          // load also gives null, which Play accepts by starting nothing.
                          if (f.Read("clip", clip) && !clip.empty())
                            s.clip = AudioClips::Load(clip);
                          f.Read("volume", s.volume);
                          f.Read("loop", s.loop);
                          f.Read("playOnAwake", s.playOnAwake);
                          f.Read("mute", s.mute);
                        })
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop);
}

}  // namespace engine
