// AudioSource playback through the active backend.
#include "engine/audio/audio_source.h"

#include <algorithm>

namespace engine {

// Plays an object's own clip as one tracked voice, and one-shots whose voice ids are not kept, so
// Stop does not reach them.
float AudioSource::EffectiveVolume(float scale) const {
  return mute ? 0.0f : std::clamp(volume * scale, 0.0f, 1.0f);
}

void AudioSource::Play() {
  // Stopping first matters: once voice_ is overwritten, an old loop could no longer be stopped.
  Stop();
  if (!clip) return;
  appliedVolume_ = EffectiveVolume();
  voice_ = Audio::backend().Play(clip, appliedVolume_, loop);
}

void AudioSource::Stop() {
  if (voice_ != 0) Audio::backend().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  return voice_ != 0 && Audio::backend().IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) return;
  Audio::backend().Play(oneShot, EffectiveVolume(volumeScale), false);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  // Comparing with the volume last sent means the backend is called only on a change; muting
  // counts as a change to 0.
  if (voice_ != 0 && EffectiveVolume() != appliedVolume_) {
    appliedVolume_ = EffectiveVolume();
    Audio::backend().SetVolume(voice_, appliedVolume_);
  }
}

}  // namespace engine
