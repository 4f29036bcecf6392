// The real audio device through SDL_mixer: each voice is a mixer channel, clips are converted to
// the device format once and kept while their clip lives.
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Mixer channels, that is sounds heard at the same time.
  static constexpr int kChannels = 32;

  // Opens the default device; null with `error` set when there is none.
  static std::unique_ptr<MixerAudioBackend> Open(std::string* error);
  ~MixerAudioBackend() override;

  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetPaused(bool paused) override;

 private:
  MixerAudioBackend() : voices_(kChannels, 0) {}
  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  int ChannelOf(VoiceId voice) const;

  struct Cached {
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };
  std::unordered_map<const AudioClip*, Cached> chunks_;
  std::vector<VoiceId> voices_;  // voice id last started on each channel
  VoiceId nextId_ = 1;
};

}  // namespace engine
