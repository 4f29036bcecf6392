// Clip loading: recipes through the synthesiser, sound files through AudioClip::FromFile.
#include "engine/audio/audio_clips.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

std::map<std::string, AudioClipPtr>& Cache() {
  static std::map<std::string, AudioClipPtr> cache;
  return cache;
}

std::string ClipName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

AudioClipPtr FromRecipe(const std::string& path, const std::filesystem::path& file) {
  const std::optional<nlohmann::json> recipe = Resources::LoadJson(path);
  if (!recipe) return nullptr;
  SynthResult result = SynthesizeClip(*recipe, AudioClips::kSampleRate);
  if (!result.ok()) {
    LogError("Audio: ", file.string(), ": ", result.error);
    return nullptr;
  }
  return AudioClip::FromSamples(ClipName(path), std::move(result.samples), AudioClips::kSampleRate,
                                result.loop);
}

AudioClipPtr FromSoundFile(const std::string& path, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  AudioClipPtr clip = AudioClip::FromFile(ClipName(path), bytes.str(), &error);
  if (!clip) LogError("Audio: ", file.string(), ": ", error);
  return clip;
}

}  // namespace

AudioClipPtr AudioClips::Load(const std::string& resourcePath) {
  if (auto it = Cache().find(resourcePath); it != Cache().end()) return it->second;
  AudioClipPtr clip;
  const auto file = Resources::Resolve(resourcePath, {".json", ".wav", ".ogg"});
  if (!file) {
    LogError("Audio: no sound \"", resourcePath, "\"");
  } else if (file->extension() == ".json") {
    clip = FromRecipe(resourcePath, *file);
  } else {
    clip = FromSoundFile(resourcePath, *file);
  }
  if (clip) Cache()[resourcePath] = clip;
  return clip;
}

void AudioClips::Clear() {
  Cache().clear();
}

}  // namespace engine
