// Naming a move's direction and finding the cell it drags onto.
#include "level/swap_direction.h"

#include "level/level_manager.h"

namespace prismdrop {

namespace sim {

// Turns a direction word into a Direction, and a Direction into the world point one cell away.
// Words must match exactly, in lower case.
std::optional<Direction> DirectionFromName(const std::string& name) {
  if (name == "left") return Direction::Left;
  if (name == "right") return Direction::Right;
  if (name == "up") return Direction::Up;
  if (name == "down") return Direction::Down;
  return std::nullopt;
}

engine::Vector3 NeighbourPoint(const LevelManager& lm, engine::Vector3 from, Direction dir) {
  switch (dir) {
    // The step is the board's own cell size: with squareWidth 1.2, Left from x = 3 gives 1.8. The
    // point is not checked against the board's edge.
    case Direction::Left:
      return {from.x - lm.squareWidth, from.y, from.z};
    case Direction::Right:
      return {from.x + lm.squareWidth, from.y, from.z};
    case Direction::Up:
      return {from.x, from.y + lm.squareHeight, from.z};
    case Direction::Down:
      return {from.x, from.y - lm.squareHeight, from.z};
  }
  // Reached only by a value outside the enumeration, which then means no movement.
  return from;
}

}  // namespace sim

}  // namespace prismdrop
