// A player's move on the board: one piece dragged one cell left, right, up or down. Shared by the
// simulator, the autoplay policy and the scripted client (in the simulator's namespace).
#pragma once

#include <optional>
#include <string>

#include "engine/core/vector.h"

namespace prismdrop {

class LevelManager;

namespace sim {

enum class Direction { Left, Right, Up, Down };
// "left", "right", "up" or "down"; nothing for any other text.
std::optional<Direction> DirectionFromName(const std::string& name);
// The world point one cell of the board `lm` away from `from`, in direction `dir`.
engine::Vector3 NeighbourPoint(const LevelManager& lm, engine::Vector3 from, Direction dir);

}  // namespace sim

}  // namespace prismdrop
