// Audio clips: PCM buffers, WAV decoding and WAV writing.
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <cstring>

namespace engine {
namespace {

// Turns sound bytes into clips and writes samples back out as WAV. FromFile checks the header: WAV
// data is decoded through SDL to mono 16-bit samples, and other data stays encoded for the
// backend. ToWav emits its header and samples through PutLe, lowest byte first, as the format
// requires whatever the machine's own byte order.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool IsWav(const std::string& bytes) {
  // Bytes 4 to 7 hold the RIFF size, which is not checked here.
  return bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0;
}

// Decodes a WAV file to mono signed 16-bit samples at the file's own rate.
bool DecodeWav(const std::string& bytes, std::vector<int16_t>* samples, int* rate,
               std::string* error) {
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL close rw itself, on failure too.
  if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) {
    *error = std::string("unreadable WAV data: ") + SDL_GetError();
    return false;
  }
  SDL_AudioCVT cvt;
  // Source and target rate are both spec.freq, so only sample format and channel count change.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, spec.freq) <
      0) {
    *error = std::string("unsupported WAV format: ") + SDL_GetError();
    SDL_FreeWAV(buffer);
    return false;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size: 8-bit mono
  // input, for instance, doubles when widened to 16 bits.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
    *error = std::string("cannot convert WAV data: ") + SDL_GetError();
    return false;
  }
  // len_cvt is filled in by the conversion, so without one the source length counts. The division
  // below drops an odd last byte.
  const size_t outBytes = cvt.needed != 0 ? static_cast<size_t>(cvt.len_cvt) : length;
  samples->resize(outBytes / sizeof(int16_t));
  std::memcpy(samples->data(), work.data(), samples->size() * sizeof(int16_t));
  *rate = spec.freq;
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples,
                                                  int sampleRate, bool loop) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->samples_ = std::move(samples);
  clip->sampleRate_ = sampleRate;
  clip->loop_ = loop;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, std::string bytes,
                                               std::string* error) {
  if (bytes.empty()) {
    *error = "empty sound file";
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  if (IsWav(bytes)) {
    if (!DecodeWav(bytes, &clip->samples_, &clip->sampleRate_, error)) return nullptr;
  } else {
    clip->encoded_ = std::move(bytes);
  }
  return clip;
}

double AudioClip::length() const {
  // The rate check also prevents a division by zero. 4410 samples at 44100 Hz give 0.1 seconds.
  if (isEncoded() || sampleRate_ <= 0) return 0;
  return static_cast<double>(samples_.size()) / sampleRate_;
}

std::string AudioClip::ToWav() const {
  const uint32_t dataBytes = static_cast<uint32_t>(samples_.size() * sizeof(int16_t));
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data. Six
  // samples are 12 data bytes, so 48 is written.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);  // format chunk size
  PutLe(out, 1, 2);   // PCM
  PutLe(out, 1, 2);   // mono
  PutLe(out, static_cast<uint32_t>(sampleRate_), 4);
  PutLe(out, static_cast<uint32_t>(sampleRate_) * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                                       // block align
  PutLe(out, 16, 2);                                      // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples_) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace engine
