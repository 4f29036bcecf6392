// The map's level-selected event. It is declared here, below the map, so that the wallet can
// subscribe to it without depending on the map; the map's LevelsMap::LevelSelected is this event
// and the map raises it when an open level is tapped.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace prismdrop {

struct LevelReachedEventArgs {
  int Number = 0;  // the level number, 1 upwards
};

class LevelSelection {
 public:
  // Raised with the map (or its level button) as sender.
  static inline engine::Event<engine::Object*, const LevelReachedEventArgs&> LevelSelected{
      "LevelsMap.LevelSelected"};
};

}  // namespace prismdrop
