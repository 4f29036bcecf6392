// The click sound of the start screen's play button.
#pragma once

namespace prismdrop {

// Plays the effect clip `click` on the sound holder SoundBase; nothing without a holder or clip.
void PlayClickSound();

}  // namespace prismdrop
