// A sound player on an object: its own clip (music or a looping effect) played with Play, and
// short effects fired with PlayOneShot. Sounds go to the active audio backend.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1.0f;  // 0 ... 1; a change reaches the playing clip on the next update
  bool loop = false;
  bool playOnAwake = false;  // plays `clip` each time the source becomes enabled
  bool mute = false;         // plays at volume 0 (the clip keeps its place)

  // Plays `clip` from the start (restarts it when playing).
  void Play();
  void Stop();
  bool isPlaying() const;
  // Plays `oneShot` once at volume * volumeScale, beside whatever else plays.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float EffectiveVolume(float scale = 1.0f) const;
  VoiceId voice_ = 0;
  float appliedVolume_ = -1.0f;
};

}  // namespace engine
