// LevelScreen: the root of the level screen ("Canvas": HUD, goal row, boost bar, the targets
// popup and the level's banners). It offers itself to the level engine as the screen that is
// shown while a level is played, lends the engine the HUD's star marks, and captions the limit
// "Moves" or "Time" by the level.
#pragma once

#include "engine/core/component.h"

namespace prismdrop {

class LevelScreen : public engine::Component {
 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace prismdrop
