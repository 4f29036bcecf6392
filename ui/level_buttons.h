// How many level buttons the map has: the children of the scene object "Levels", the holder of
// the map's level buttons (inactive objects are counted too, as the map may be hidden).
#pragma once

namespace prismdrop {

int LevelButtonCount();

}  // namespace prismdrop
