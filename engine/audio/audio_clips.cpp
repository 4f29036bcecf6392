// Clip loading: recipes through the synthesiser, sound files through AudioClip::FromFile.
#include "engine/audio/audio_clips.h"

#include <map>

#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

// Finds, builds and keeps clips requested by resource path. Load looks in the cache first, then
// resolves the path to a file and sends JSON recipes to the synthesiser and other files to the
// decoder. Only a finished clip enters the cache, so a path that failed is tried again on the next
// request.
std::map<std::string, AudioClipPtr>& Cache() {
  static std::map<std::string, AudioClipPtr> cache;
  return cache;
}

// "sounds/click" becomes "click", and a path without a slash is used whole. The cache is keyed by
// the full path, so clips from different folders may share a name.
std::string ClipName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

AudioClipPtr FromRecipe(const std::string& path, const std::string& file) {
  const std::optional<nlohmann::json> recipe = Resources::LoadJson(path);
  if (!recipe) return nullptr;
  SynthResult result = SynthesizeClip(*recipe, AudioClips::kSampleRate);
  if (!result.ok()) {
    LogError("Audio: ", Resources::Describe(file), ": ", result.error);
    return nullptr;
  }
  return AudioClip::FromSamples(ClipName(path), std::move(result.samples), AudioClips::kSampleRate,
                                result.loop);
}

AudioClipPtr FromSoundFile(const std::string& path, const Resources::File& file) {
  std::string error;
  AudioClipPtr clip = AudioClip::FromFile(ClipName(path), file.bytes, &error);
  if (!clip) LogError("Audio: ", Resources::Describe(file.name), ": ", error);
  return clip;
}

bool IsRecipe(const std::string& name) {
  return name.ends_with(".json");
}

}  // namespace

AudioClipPtr AudioClips::Load(const std::string& resourcePath) {
  if (auto it = Cache().find(resourcePath); it != Cache().end()) return it->second;
  AudioClipPtr clip;
  const auto name = Resources::Resolve(resourcePath, {".json", ".wav", ".ogg"});
  if (!name) {
    LogError("Audio: no sound \"", resourcePath, "\"");
  } else if (IsRecipe(*name)) {
    clip = FromRecipe(resourcePath, *name);
  } else if (const auto file = Resources::LoadFile(*name)) {
    clip = FromSoundFile(resourcePath, *file);
  }
  if (clip) Cache()[resourcePath] = clip;
  return clip;
}

// Drops only the cache's references; a clip still held by a source lives on through its shared
// pointer.
void AudioClips::Clear() {
  Cache().clear();
}

}  // namespace engine
