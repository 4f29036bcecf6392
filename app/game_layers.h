// The component types of every game layer, registered for the scene loader. Each layer lists its
// own components in its Register...Components; this names every layer once, so that a
// layer left out of the client is a compile or link error, not a scene that silently lacks parts.
#pragma once

#include "engine/core/component_registry.h"

namespace prismdrop {

void RegisterGameLayerComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
