// The session layer's components as scene data names them.
#include "session/session_components.h"

#include "common/gam_state.h"
#include "engine/core/component_registry.h"
#include "session/android_api.h"
#include "session/example_api.h"
#include "session/sign_in_sequence.h"

namespace prismdrop {

void RegisterSessionComponents(engine::ComponentRegistry& registry) {
  registry.Add<GamState>("GamState");
  registry.Add<AndroidAPI>("AndroidAPI");
  registry.Add<example_api>("example_api");
  registry.Add<StartPlayButton>("StartPlayButton").Method("Play", &StartPlayButton::Play);
}

}  // namespace prismdrop
