// The connection point for the play button's click sound.
#include "session/click_sound.h"

#include "engine/core/log.h"

namespace {

std::function<void()>& ClickSound() {
  static std::function<void()> play;
  return play;
}

}  // namespace

void SetClickSound(std::function<void()> play) {
  ClickSound() = std::move(play);
}

void PlayClickSound() {
  if (ClickSound()) {
    ClickSound()();
    return;
  }
  static bool warned = false;
  if (!warned) engine::LogWarning("Start: no click sound connected (SetClickSound)");
  warned = true;
}
