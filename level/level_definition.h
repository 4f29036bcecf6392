// The level-definition fields that a level file fills. The level engine carries them from level
// to level: a field a file does not mention keeps the value the previous level left in it.
#pragma once

#include <array>
#include <vector>

#include "board/board_types.h"
#include "level/level_types.h"

namespace prismdrop {

// The largest board a level may ask for: more does not fit a phone screen.
inline constexpr int kMaxBoardSide = 20;

struct LevelDefinition {
  int currentLevel = 1;
  Target target = Target::SCORE;
  int maxCols = 9;
  int maxRows = 9;
  LIMIT limitType = LIMIT::MOVES;
  int Limit = 30;      // moves or seconds; counts down during play
  int colorLimit = 0;  // number of piece colours in play; colours are 0 .. colorLimit-1
  int star1 = 0;       // score thresholds for one, two and three stars
  int star2 = 0;
  int star3 = 0;
  std::array<int, 2> ingrCountTarget{0, 0};
  std::array<CollectItems, 2> collectItems{CollectItems::None, CollectItems::None};
  std::array<Ingredients, 2> ingrTarget{Ingredients::None, Ingredients::None};
  // Row-major layout, maxCols x maxRows. Before any size line it holds 81 holes, so a board built
  // from a table that no level has sized is empty rather than broken.
  std::vector<SquareBlocks> levelSquaresFile =
      std::vector<SquareBlocks>(81, SquareBlocks{SquareTypes::NONE, SquareTypes::NONE});

  // The layout record of a cell, or nothing outside the table.
  const SquareBlocks* LayoutAt(int col, int row) const;
};

// Block layers to clear on a layout: 1 per BLOCK cell, 2 per DOUBLEBLOCK cell.
int CountTargetBlocks(const std::vector<SquareBlocks>& layout);

}  // namespace prismdrop
