/*
 * Fills the scene's existing sound holder by hand instead of from the manifest, so that
 * SoundBase's static play calls reach clips with recognisable names.
 */
#include "common/testing/test_sounds.h"

#include <string>

#include "common/sound_base.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

namespace prismdrop {

namespace {

// A one-sample clip named `name` (the recorder only reads names).
engine::AudioClipPtr Clip(const std::string& name) {
  return engine::AudioClip::FromSamples(name, {0}, 8000);
}

}  // namespace

void InstallNamedTestSounds() {
  engine::GameObject* holder = engine::GameObject::Find("Sounds/SoundBase");
  SoundBase* sounds = holder ? holder->GetComponent<SoundBase>() : nullptr;
  if (!sounds) return;
  sounds->audioSource = holder->GetComponent<engine::AudioSource>();
  sounds->click = Clip("click");
  sounds->cash = Clip("cash");
  sounds->timeOut = Clip("timeOut");
  sounds->swish = {Clip("swish0"), Clip("swish1")};
  sounds->star = {Clip("star0"), Clip("star1"), Clip("star2")};
  sounds->gameOver = {Clip("gameOver0"), Clip("gameOver1")};
  // Awake, which normally claims the instance, does not run on an inactive object, so the handle
  // is set here, once player and clips are in place.
  SoundBase::Instance = sounds;
}

}  // namespace prismdrop
