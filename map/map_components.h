// Registration of the level map's components with the scene loader.
#pragma once

#include "engine/core/component_registry.h"

namespace prismdrop {

// Registers "LevelsMap", "MapLevel", "MapLevelNumber", "MapTargetIcon", "MapCamera",
// "MapTiles", "WaypointsMover", "MapScripts.Scripts.Path" and "PathMap".
void RegisterMapComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
