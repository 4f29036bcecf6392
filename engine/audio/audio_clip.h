// A sound that can be played: mono 16-bit PCM samples (synthesised or decoded from WAV) or an
// encoded file (OGG and other formats SDL_mixer reads) that the playing backend decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // A clip of mono samples at `sampleRate` Hz. `loop` marks clips meant to repeat (music).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples,
                                                int sampleRate, bool loop = false);
  // A clip from a sound file's bytes: WAV is decoded to samples at once, other formats are kept
  // encoded for the backend. Null with `error` set when a WAV cannot be decoded or the data is
  // empty.
  static std::shared_ptr<AudioClip> FromFile(std::string name, std::string bytes,
                                             std::string* error);

  const std::string& name() const { return name_; }
  bool isEncoded() const { return !encoded_.empty(); }
  const std::vector<int16_t>& samples() const { return samples_; }
  const std::string& encoded() const { return encoded_; }
  int sampleRate() const { return sampleRate_; }
  bool loop() const { return loop_; }
  // Length in seconds; 0 for encoded clips (their length is known only once decoded).
  double length() const;

  // The samples as a complete WAV file (mono, 16-bit), for backends that read files.
  std::string ToWav() const;

 private:
  AudioClip() = default;
  std::string name_;
  std::vector<int16_t> samples_;
  std::string encoded_;
  int sampleRate_ = 0;
  bool loop_ = false;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
