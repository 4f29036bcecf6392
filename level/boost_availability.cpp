// What the in-level boosts need on the board, and the reasons their icons give without it.
#include "level/boost_availability.h"

#include "board/item.h"
#include "board/square.h"

namespace prismdrop {

namespace {

// The piece standing in the cell at (col, row), or nullptr.
const Item* PieceAt(const LevelManager& lm, int col, int row) {
  const Square* cell = lm.GetSquare(col, row, false);
  return cell ? cell->item.get() : nullptr;
}

// Whether some piece on the board satisfies `wanted`.
template <class Wanted>
bool AnyPiece(const LevelManager& lm, Wanted wanted) {
  for (int row = 0; row < lm.maxRows; ++row)
    for (int col = 0; col < lm.maxCols; ++col)
      if (const Item* piece = PieceAt(lm, col, row); piece && wanted(*piece)) return true;
  return false;
}

// A piece the free swap may move: it stands in a cell it can leave (not caught in a wire).
bool Movable(const Item& piece) {
  return piece.square && piece.square->type != SquareTypes::WIREBLOCK;
}

// Whether some piece may trade places with its right or lower neighbour (the pair moved from
// either end, since a swap is dragged from the piece that can leave its cell). Two ingredients
// never trade places.
bool AnyPairCanSwap(const LevelManager& lm) {
  for (int row = 0; row < lm.maxRows; ++row) {
    for (int col = 0; col < lm.maxCols; ++col) {
      const Item* a = PieceAt(lm, col, row);
      if (!a) continue;
      for (const Item* b : {PieceAt(lm, col + 1, row), PieceAt(lm, col, row + 1)}) {
        if (!b || (!Movable(*a) && !Movable(*b))) continue;
        if (a->currentType == ItemsTypes::INGREDIENT && b->currentType == ItemsTypes::INGREDIENT)
          continue;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string InLevelBoostUnavailable(const LevelManager& lm, BoostType boost) {
  if (lm.squaresArray.empty()) return "";  // no board built: nothing to judge by
  switch (boost) {
    case BoostType::Bomb:
      return AnyPiece(lm,
                      [](const Item& p) {
                        return p.currentType != ItemsTypes::BOMB &&
                               p.currentType != ItemsTypes::INGREDIENT;
                      })
                 ? ""
                 : "No piece here can be blown up.";
    case BoostType::Random_color:
      return AnyPiece(lm, [](const Item& p) { return p.currentType == ItemsTypes::NONE; })
                 ? ""
                 : "No plain piece here to repaint.";
    case BoostType::Hand:
      return AnyPairCanSwap(lm) ? "" : "No two pieces here can swap.";
    default:
      return "";
  }
}

}  // namespace prismdrop
