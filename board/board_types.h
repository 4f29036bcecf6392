// The shared vocabulary of the board: cell kinds, piece kinds, the level layout record and the
// direction selector of the run search. Plain values, no engine types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace prismdrop {

// Cell kinds. The numbers are the digits of the level file's cell codes.
enum class SquareTypes : std::int32_t {
  NONE = 0,           // a hole: not drawn, never holds a piece
  EMPTY = 1,          // ordinary open cell
  BLOCK = 2,          // open cell with one or more block layers under its piece
  WIREBLOCK = 3,      // open cell whose piece is caught in a wire
  SOLIDBLOCK = 4,     // solid obstacle filling the cell
  DOUBLEBLOCK = 5,    // file code only: a BLOCK cell with two layers
  UNDESTROYABLE = 6,  // permanent obstacle filling the cell
  THRIVING = 7,       // growing obstacle filling the cell
};

// Piece kinds.
enum class ItemsTypes : std::int32_t {
  NONE = 0,                 // plain coloured piece
  VERTICAL_STRIPPED = 1,    // clears its column when destroyed
  HORIZONTAL_STRIPPED = 2,  // clears its row when destroyed
  PACKAGE = 3,              // explodes the 3x3 block around it
  BOMB = 4,                 // colour bomb, colour 555
  INGREDIENT = 5,           // ingredient, colour 1000
};

// Which axis the run search follows: NONE both, HORIZONTAL rows only, VERTICAL columns only.
enum class FindSeparating : std::int32_t { NONE = 0, HORIZONTAL = 1, VERTICAL = 2 };

// Fixed colour values of pieces that match nothing.
inline constexpr int kBombColor = 555;
// The colour of a piece that has not chosen one yet: it matches nothing and no new piece avoids
// it (otherwise every piece made before its right-hand neighbour had started would shun colour 0).
inline constexpr int kNoColor = -1;
inline constexpr int kIngredientColor = 1000;

// One cell of the level layout: the floor code and the obstacle laid over it.
struct SquareBlocks {
  SquareTypes block = SquareTypes::EMPTY;
  SquareTypes obstacle = SquareTypes::NONE;
  bool operator==(const SquareBlocks&) const = default;
};

std::string_view ToString(SquareTypes type);
std::string_view ToString(ItemsTypes type);

// The value of a cell-code digit, or nothing when the digit is not a cell kind (8 and 9).
std::optional<SquareTypes> SquareTypeFromDigit(int digit);

// Entry and exit rules of a cell kind.
bool CanGoInto(SquareTypes type);                 // a piece may enter (fall, slide, refill)
bool CanGoOut(SquareTypes type);                  // consulted by the colour choice only
bool IsHaveDestroybleObstacle(SquareTypes type);  // SOLIDBLOCK or THRIVING
bool IsSolidForRefill(SquareTypes type);          // SOLIDBLOCK, UNDESTROYABLE or THRIVING
// The obstacles a falling piece cannot pass through (a hole is passed, see FallTarget).
bool StopsFall(SquareTypes type);  // NONE, SOLIDBLOCK, UNDESTROYABLE, THRIVING

}  // namespace prismdrop
