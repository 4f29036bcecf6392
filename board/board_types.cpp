// Names and rules of the board's cell and piece kinds.
#include "board/board_types.h"

namespace prismdrop {

// Turns cell and piece kinds into names and answers the movement questions about cell kinds,
// without any state. StopsFall builds on IsSolidForRefill and adds the hole, which makes it the
// exact opposite of CanGoInto; a new kind must be weighed in both to keep that so. The name
// switches have no default, and a value outside the enum ends at "?".
std::string_view ToString(SquareTypes type) {
  switch (type) {
    case SquareTypes::NONE:
      return "NONE";
    case SquareTypes::EMPTY:
      return "EMPTY";
    case SquareTypes::BLOCK:
      return "BLOCK";
    case SquareTypes::WIREBLOCK:
      return "WIREBLOCK";
    case SquareTypes::SOLIDBLOCK:
      return "SOLIDBLOCK";
    case SquareTypes::DOUBLEBLOCK:
      return "DOUBLEBLOCK";
    case SquareTypes::UNDESTROYABLE:
      return "UNDESTROYABLE";
    case SquareTypes::THRIVING:
      return "THRIVING";
  }
  return "?";
}

std::string_view ToString(ItemsTypes type) {
  switch (type) {
    case ItemsTypes::NONE:
      return "NONE";
    case ItemsTypes::VERTICAL_STRIPPED:
      return "VERTICAL_STRIPPED";
    case ItemsTypes::HORIZONTAL_STRIPPED:
      return "HORIZONTAL_STRIPPED";
    case ItemsTypes::PACKAGE:
      return "PACKAGE";
    case ItemsTypes::BOMB:
      return "BOMB";
    case ItemsTypes::INGREDIENT:
      return "INGREDIENT";
  }
  return "?";
}

// The range check rests on the kinds being numbered without gaps and THRIVING being last: 7
// converts, 8 gives nothing.
std::optional<SquareTypes> SquareTypeFromDigit(int digit) {
  if (digit < 0 || digit > static_cast<int>(SquareTypes::THRIVING)) return std::nullopt;
  return static_cast<SquareTypes>(digit);
}

bool CanGoInto(SquareTypes type) {
  return type != SquareTypes::NONE && type != SquareTypes::SOLIDBLOCK &&
         type != SquareTypes::UNDESTROYABLE && type != SquareTypes::THRIVING;
}

// Holes and solid obstacles answer true as well, so a true result does not mean that a piece is
// there.
bool CanGoOut(SquareTypes type) {
  return type != SquareTypes::WIREBLOCK;
}

bool IsHaveDestroybleObstacle(SquareTypes type) {
  return type == SquareTypes::SOLIDBLOCK || type == SquareTypes::THRIVING;
}

bool IsSolidForRefill(SquareTypes type) {
  return type == SquareTypes::SOLIDBLOCK || type == SquareTypes::UNDESTROYABLE ||
         type == SquareTypes::THRIVING;
}

bool StopsFall(SquareTypes type) {
  return type == SquareTypes::NONE || IsSolidForRefill(type);
}

}  // namespace prismdrop
