// The recording backend and the active-backend slot.
#include "engine/audio/audio_backend.h"

#include <algorithm>

namespace engine {

// Records sounds in place of playing them, and holds the single slot through which sound code
// reaches its backend. Play logs each non-null clip, but only loops enter the list that Stop,
// SetVolume and IsPlaying search by voice id, so a one-shot counts as over at once. The slot
// starts with a recorder and gets a new one on null, so backend() has an object to return.
VoiceId RecordingAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  played_.push_back({clip->name(), volume, loop});
  const VoiceId id = nextId_++;
  if (loop) looping_.push_back({id, clip->name(), volume});
  return id;
}

void RecordingAudioBackend::Stop(VoiceId voice) {
  std::erase_if(looping_, [voice](const Voice& v) { return v.id == voice; });
}

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
  for (Voice& v : looping_) {
    if (v.id == voice) v.volume = volume;
  }
}

bool RecordingAudioBackend::IsPlaying(VoiceId voice) const {
  return std::any_of(looping_.begin(), looping_.end(),
                     [voice](const Voice& v) { return v.id == voice; });
}

std::vector<std::string> RecordingAudioBackend::playedNames() const {
  std::vector<std::string> names;
  for (const PlayedSound& p : played_) names.push_back(p.clip);
  return names;
}

std::vector<std::string> RecordingAudioBackend::loopingNames() const {
  std::vector<std::string> names;
  for (const Voice& v : looping_) names.push_back(v.clip);
  return names;
}

// nextId_ keeps counting, so a voice id held from before the call does not match a later loop.
void RecordingAudioBackend::Clear() {
  played_.clear();
  looping_.clear();
}

namespace {
std::unique_ptr<AudioBackend>& Slot() {
  static std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudioBackend>();
  return backend;
}
}  // namespace

AudioBackend& Audio::backend() {
  return *Slot();
}

AudioBackend& Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Replacing the slot destroys the former backend, which ends the life of pointers obtained from
  // recorder().
  Slot() = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
  return *Slot();
}

RecordingAudioBackend* Audio::recorder() {
  return dynamic_cast<RecordingAudioBackend*>(Slot().get());
}

}  // namespace engine
