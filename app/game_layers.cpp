// Registration of every game layer's components (see game_layers.h). The sound holders SoundBase
// and MusicBase of common/ are registered with the level layer, the session record GamState with
// the session layer.
#include "app/game_layers.h"

#include "economy/economy_components.h"
#include "level/level_components.h"
#include "map/map_components.h"
#include "presentation/presentation_components.h"
#include "session/session_components.h"
#include "ui/ui_components.h"

namespace prismdrop {

void RegisterGameLayerComponents(engine::ComponentRegistry& registry) {
  RegisterSessionComponents(registry);
  RegisterLevelComponents(registry);  // the level engine with the board's cells and pieces
  RegisterEconomyComponents(registry);
  RegisterMapComponents(registry);
  RegisterUiComponents(registry);
  RegisterPresentationComponents(registry);
}

}  // namespace prismdrop
