// Registration of the level engine's and the board's components with the scene loader.
#pragma once

#include "engine/core/component_registry.h"

namespace prismdrop {

// LevelManager, GameFieldAnim (method "EndAnimGamField"), Square, Item, SoundBase, MusicBase.
// The program and every test that builds boards from data call this once at start.
void RegisterLevelComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
