// The autoplay bot's player: on the board as it stands, the legal swap that best serves the
// level's goals. A swap is legal when the game's own swap rules let it stand; it is judged by the
// lines it makes, the special pieces it earns or fires and what its lines do for the open goals.
// It plays for the simulator's autoplay (tools/prismdrop-sim, whose namespace it keeps) and for
// the scripted client's `bot`.
#pragma once

#include <optional>

#include "board/board_grid.h"
#include "level/level_manager.h"
#include "level/swap_direction.h"

namespace prismdrop {

namespace sim {

struct Move {
  int col = 0;
  int row = 0;
  Direction dir = Direction::Right;
  int value = 0;
};

// The board's cells and pieces as a plain grid (wired cells keep their kind).
BoardGrid SnapshotGrid(const LevelManager& lm);

// The best standing swap, or nothing when no swap would stand.
std::optional<Move> ChooseMove(const LevelManager& lm);

}  // namespace sim

}  // namespace prismdrop
