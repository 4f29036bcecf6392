// Effect sounds of the popups and the HUD.
#include "ui/ui_sounds.h"

#include <vector>

#include "common/sound_base.h"

namespace prismdrop {

namespace ui {
namespace {

void PlayFrom(const std::vector<SoundBase::Clip> SoundBase::*family, std::size_t index) {
  // A scene without the sound objects (the start screen, a tool's scene) plays nothing.
  if (!SoundBase::Instance) return;
  const std::vector<SoundBase::Clip>& clips = SoundBase::Instance.get()->*family;
  if (index < clips.size()) SoundBase::PlayOneShot(clips[index]);
}

}  // namespace

void PlayClick() {
  // A scene without the sound objects (the start screen, a tool's scene) plays nothing.
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->click);
}

void PlaySwish(std::size_t index) {
  PlayFrom(&SoundBase::swish, index);
}
void PlayStar(std::size_t index) {
  PlayFrom(&SoundBase::star, index);
}
void PlayGameOver(std::size_t index) {
  PlayFrom(&SoundBase::gameOver, index);
}

void PlayTimeOut() {
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->timeOut);
}

}  // namespace ui

}  // namespace prismdrop
