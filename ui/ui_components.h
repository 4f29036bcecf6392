// Registration of the popup and HUD components with the scene loader.
#pragma once

#include "engine/core/component_registry.h"

namespace prismdrop {

// AnimationManager (with its handlers), PrePlay, PreFailed, RestartLevel, Counter_, TargetsGroup,
// TargetIcon, TargetText, ProgressBarScript, Background and KeepUIInScreen. The program and the
// tests that build popups from data call it once at start, after the economy's registration.
void RegisterUiComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
