// The click sound of the start screen's play button.
#include "session/click_sound.h"

#include "common/sound_base.h"

namespace prismdrop {

void PlayClickSound() {
  if (SoundBase* sounds = SoundBase::Instance.get()) SoundBase::PlayOneShot(sounds->click);
}

}  // namespace prismdrop
