// Test support: named one-sample clips for the scene's sound holder, so tests can read which
// effects played without synthesising the game's sounds.
#pragma once

namespace prismdrop {

// Gives the scene's inactive "Sounds/SoundBase" object the clips the popups, wallet and HUD play
// (click, cash, timeOut, swish, star, gameOver), each named after its field, and makes it the
// effects player. Does nothing when the scene has no such object.
void InstallNamedTestSounds();

}  // namespace prismdrop
