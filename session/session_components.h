// Registration of the session layer's components with the scene loader.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace prismdrop {

// Registers "GamState", "AndroidAPI", "example_api" and "StartPlayButton" (method "Play").
void RegisterSessionComponents(engine::ComponentRegistry& registry);

}  // namespace prismdrop
