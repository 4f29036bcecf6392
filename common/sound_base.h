// SoundBase and MusicBase: the single sound holders. Each has an audio player; the first one
// created becomes Instance and survives scene changes, a later duplicate removes itself, and one
// created without a parent attaches itself to the main camera. Clips are loaded from
// assets/sounds/manifest.json (clip name -> sound resources, in index order).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace prismdrop {

class SoundBase : public engine::Component {
 public:
  static inline engine::Handle<SoundBase> Instance;

  using Clip = engine::AudioClipPtr;
  Clip click, alert, timeOut, cash, boostBomb, boostColorReplace, explosion, getStarIngr,
      strippedExplosion, block_destroy, wrongMatch, noMatch, appearStipedColorBomb, appearPackage,
      destroyPackage, colorBombExpl;
  std::vector<Clip> swish, drop, star, gameOver, destroy, complete;

  engine::Handle<engine::AudioSource> audioSource;

  // Plays `clip` once on the instance's player; nothing when there is no instance or clip.
  static void PlayOneShot(const Clip& clip);
  // Plays one clip of `clips` chosen at random.
  static void PlayRandom(const std::vector<Clip>& clips);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

class MusicBase : public engine::Component {
 public:
  static inline engine::Handle<MusicBase> Instance;

  std::vector<engine::AudioClipPtr> music;  // 0 on the map, 1 in a level
  engine::Handle<engine::AudioSource> audioSource;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace prismdrop
