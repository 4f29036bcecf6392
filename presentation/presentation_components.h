// Registration of the presentation layer's components (tutorial and camera fitting) with the
// scene loader.
#pragma once

#include "engine/core/component_registry.h"

namespace prismdrop {

// AspectCamera (method "SetMapSprite"), TutorialManager, HandTutorial (method
// "PrepareAnimateHand"), Tutorial (methods "Next", "Back", "SetImage").
void RegisterPresentationComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
