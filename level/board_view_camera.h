// Points a camera at the built board so all of it shows with a margin (tools and tests; the
// game's own camera fitting is separate).
#pragma once

#include "engine/graphics/camera.h"
#include "level/level_manager.h"

namespace prismdrop {

// Centres `camera` on the board's cells and sets its size so the board and `margin` world units
// around it fit the screen.
void FitCameraToBoard(engine::Camera& camera, const LevelManager& lm, float margin);

}  // namespace prismdrop
