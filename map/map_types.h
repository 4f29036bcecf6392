// Small value types of the level map.
#pragma once

#include <cstdint>

#include "common/level_selected.h"  // LevelReachedEventArgs, the level-selected event

namespace prismdrop {

// How the character goes to a chosen level.
enum class TranslationType : std::int32_t { Teleportation = 0, Walk = 1 };

// How a level button shows its stars: three separate stars, or one picture per star count.
enum class StarsType : std::int32_t { Separated = 0, Solid = 1 };

}  // namespace prismdrop
