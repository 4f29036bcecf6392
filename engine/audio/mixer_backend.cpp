// SDL_mixer playback.
#include "engine/audio/mixer_backend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
// Volumes outside 0 to 1 are clamped, and adding 0.5 rounds to the nearest mixer step: 0.7 * 128 +
// 0.5 = 90.1 gives 90, where plain truncation would give 89.
int MixVolume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* error) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("cannot start SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  // 44.1 kHz stereo with 1024-sample buffers: about 23 ms of latency.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    *error = std::string("cannot open the audio device: ") + Mix_GetError();
    return nullptr;
  }
  // The count matches the size of `voices_`, so a channel number below kChannels is a valid index
  // there.
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& [key, cached] : chunks_) Mix_FreeChunk(cached.chunk);
  Mix_CloseAudio();
  Mix_Quit();
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClipPtr& clip) {
  // Clips that no longer exist give back their chunks (freeing a chunk halts its channels).
  std::erase_if(chunks_, [](auto& entry) {
    if (!entry.second.clip.expired()) return false;
    Mix_FreeChunk(entry.second.chunk);
    return true;
  });
  // The lookup is by address, so it must follow the purge: a new clip could reuse a dead clip's
  // address and get its sound.
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
  const std::string file = clip->isEncoded() ? clip->encoded() : clip->ToWav();
  // Loading decodes into the chunk's own buffer, so `file` may go out of scope; the final 1 closes
  // the stream.
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (chunk == nullptr) {
    LogError("Audio: cannot load clip " + clip->name() + ": " + Mix_GetError());
    return nullptr;
  }
  chunks_[clip.get()] = {clip, chunk};
  return chunk;
}

VoiceId MixerAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr) return 0;
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return 0;  // every channel busy: the sound is dropped
  // A channel keeps its previous volume, and its number is known only once playback starts.
  Mix_Volume(channel, MixVolume(volume));
  // Overwriting the entry retires the channel's former voice: if voice 9 replaces voice 5, Stop(5)
  // finds no channel and leaves 9 playing.
  voices_[static_cast<size_t>(channel)] = nextId_;
  return nextId_++;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  // Unused channels also hold 0, so searching for it would match one of them.
  if (voice == 0) return -1;
  auto it = std::find(voices_.begin(), voices_.end(), voice);
  return it == voices_.end() ? -1 : static_cast<int>(it - voices_.begin());
}

void MixerAudioBackend::Stop(VoiceId voice) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool MixerAudioBackend::IsPlaying(VoiceId voice) const {
  const int channel = ChannelOf(voice);
  // An id stays in `voices_` after its sound ends, so the mixer must be asked too; paused channels
  // still count as playing.
  return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioBackend::SetPaused(bool paused) {
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

}  // namespace engine
