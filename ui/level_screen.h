// LevelScreen: the root of the level screen ("Canvas": HUD, goal row, boost bar, the targets
// popup and the level's banners). It offers itself to the level engine as the screen that is
// shown while a level is played, lends the engine the HUD's star marks, opens the pause popup
// from the level screen's pause button, and captions the limit "Moves" or "Time" by the level.
#pragma once

#include "engine/core/component.h"

class LevelScreen : public engine::Component {
 public:
  // The pause button: opens the pause popup while the level is being played.
  void Pause();

 protected:
  void Awake() override;
  void Update() override;
};
