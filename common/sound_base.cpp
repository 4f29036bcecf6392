// The sound holders: clip loading from the sound manifest and the single-instance rule.
#include "common/sound_base.h"

#include "engine/audio/audio_clips.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/graphics/camera.h"

namespace prismdrop {

namespace {

// The clips listed under `group`.`name` in the manifest, in index order.
std::vector<engine::AudioClipPtr> ManifestClips(const nlohmann::json& manifest, const char* group,
                                                const char* name) {
  std::vector<engine::AudioClipPtr> out;
  const auto g = manifest.find(group);
  // A manifest without the group gives an empty list silently; only a missing or malformed name
  // inside an existing group is logged.
  if (g == manifest.end() || !g->is_object()) return out;
  const auto list = g->find(name);
  if (list == g->end() || !list->is_array()) {
    engine::LogWarning("SOUND: manifest has no clip \"", name, "\"");
    return out;
  }
  // Entries that are not strings are skipped and leave no gap, so later clips move down: ["a", 5,
  // "b"] puts "a" at 0 and "b" at 1.
  for (const auto& file : *list)
    if (file.is_string())
      out.push_back(engine::AudioClips::Load("sounds/" + file.get<std::string>()));
  return out;
}

// Becomes the single instance or removes itself; returns false for a duplicate.
template <class T>
bool ClaimInstance(T& self, engine::Handle<T>& instance) {
  // The comparison with self lets a holder that is already the instance claim again. A different
  // live holder makes this one destroy its whole game object, and the caller must then stop
  // setting it up.
  if (instance && instance.get() != &self) {
    engine::Destroy(&self.gameObject());
    return false;
  }
  instance = &self;
  // A holder placed under a parent in the scene stays there; with neither a parent nor a main
  // camera it stays at the root.
  if (!self.transform().parent()) {
    if (engine::Camera* cam = engine::Camera::main())
      self.transform().SetParent(&cam->transform(), false);
  }
  engine::DontDestroyOnLoad(&self.gameObject());
  return true;
}

engine::Handle<engine::AudioSource> PlayerOf(engine::Component& c) {
  auto* source = c.GetComponent<engine::AudioSource>();
  // Reuses a player already on the object, so one set up in the scene keeps its settings.
  if (!source) source = c.AddComponent<engine::AudioSource>();
  return source;
}

}  // namespace

void SoundBase::Awake() {
  if (!ClaimInstance(*this, Instance)) return;
  // The player is set before the manifest is read, so a missing manifest leaves a working holder
  // whose clips are all empty, which PlayOneShot ignores.
  audioSource = PlayerOf(*this);
  const auto manifest = engine::Resources::LoadJson("sounds/manifest");
  if (!manifest) return;
  // Single effects take the first clip listed under their name, or an empty Clip when there is
  // none.
  const auto one = [&](const char* name) {
    auto clips = ManifestClips(*manifest, "effects", name);
    return clips.empty() ? Clip{} : clips.front();
  };
  click = one("click");
  alert = one("alert");
  timeOut = one("timeOut");
  cash = one("cash");
  boostBomb = one("boostBomb");
  boostColorReplace = one("boostColorReplace");
  explosion = one("explosion");
  getStarIngr = one("getStarIngr");
  strippedExplosion = one("strippedExplosion");
  block_destroy = one("block_destroy");
  wrongMatch = one("wrongMatch");
  noMatch = one("noMatch");
  appearStipedColorBomb = one("appearStipedColorBomb");
  appearPackage = one("appearPackage");
  destroyPackage = one("destroyPackage");
  colorBombExpl = one("colorBombExpl");
  swish = ManifestClips(*manifest, "effects", "swish");
  drop = ManifestClips(*manifest, "effects", "drop");
  star = ManifestClips(*manifest, "effects", "star");
  gameOver = ManifestClips(*manifest, "effects", "gameOver");
  destroy = ManifestClips(*manifest, "effects", "destroy");
  complete = ManifestClips(*manifest, "effects", "complete");
}

void SoundBase::OnDestroy() {
  // A duplicate removed by ClaimInstance also gets here, and the check keeps it from clearing the
  // handle of the holder that stays.
  if (Instance.get() == this) Instance.reset();
}

void SoundBase::PlayOneShot(const Clip& clip) {
  if (!Instance || !clip || !Instance->audioSource) return;
  Instance->audioSource->PlayOneShot(clip);
}

void SoundBase::PlayRandom(const std::vector<Clip>& clips) {
  if (clips.empty()) return;
  // The index is valid only because Range leaves out its upper bound: three clips ask for Range(0,
  // 3) and use 0 to 2.
  PlayOneShot(
      clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))]);
}

void MusicBase::Awake() {
  if (!ClaimInstance(*this, Instance)) return;
  audioSource = PlayerOf(*this);
  // List order matters here, since music is picked by position: 0 for the map, 1 for a level.
  if (const auto manifest = engine::Resources::LoadJson("sounds/manifest"))
    music = ManifestClips(*manifest, "music", "music");
}

void MusicBase::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

}  // namespace prismdrop
