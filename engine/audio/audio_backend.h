// Where sounds go: the SDL_mixer device or a recorder that tests read. One backend is active at
// a time (Audio::SetBackend); AudioSource components play through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// Names one playing sound; 0 is "nothing playing".
using VoiceId = unsigned;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` at `volume` (0 ... 1), repeating when `loop`; returns 0 when it cannot play.
  virtual VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) = 0;
  // Stopping a voice that has ended (or 0) does nothing.
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Application pause: every voice holds while paused and continues on resume.
  virtual void SetPaused(bool paused) = 0;
};

// One sound as the recorder saw it.
struct PlayedSound {
  std::string clip;  // the clip's name
  float volume = 1;
  bool loop = false;
};

// Plays nothing and remembers every Play call. A looping voice plays until stopped; a one-shot
// counts as ended at once (there is no clock to let it run).
class RecordingAudioBackend final : public AudioBackend {
 public:
  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetPaused(bool paused) override { paused_ = paused; }

  const std::vector<PlayedSound>& played() const { return played_; }
  // Names of the clips played, in order.
  std::vector<std::string> playedNames() const;
  // Names of the looping clips still playing.
  std::vector<std::string> loopingNames() const;
  bool paused() const { return paused_; }
  void Clear();

 private:
  struct Voice {
    VoiceId id;
    std::string clip;
    float volume;
  };
  std::vector<PlayedSound> played_;
  std::vector<Voice> looping_;
  VoiceId nextId_ = 1;
  bool paused_ = false;
};

// The active backend. Until one is set it is a RecordingAudioBackend, so code that plays sounds
// works without a device.
class Audio {
 public:
  static AudioBackend& backend();
  // Installs `backend` (null puts back a fresh recorder) and returns it.
  static AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
  // The active backend when it is the recorder, else null.
  static RecordingAudioBackend* recorder();
};

}  // namespace engine
