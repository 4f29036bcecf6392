// The click sound of the start screen's play button. The sound holders (SoundBase) live in a
// layer above the session, so the program connects the sound here at start:
//   SetClickSound([] { if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->click);
//   });
#pragma once

#include <functional>

void SetClickSound(std::function<void()> play);
// Plays the connected click; without one, logs a warning once and stays silent.
void PlayClickSound();
