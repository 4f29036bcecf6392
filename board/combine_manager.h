// CombineManager: the level engine's combination search over the live board (cells and their
// pieces). The rules are board/combine_search.h; this binds them to the level engine: the board
// size and cells, the two pieces of the last swap, the engine's random source, and the marking
// of the piece that turns into a special piece.
#pragma once

#include <vector>

#include "board/combine_search.h"
#include "board/item.h"
#include "board/square.h"
#include "level/level_manager.h"

namespace prismdrop {

// The combination view of the level engine's board (exact cell lookups).
class LevelCombineView : public LevelBoardView {
 public:
  explicit LevelCombineView(const LevelManager& lm) : LevelBoardView(lm), lm_(lm) {}
  Piece LastDragged() const { return lm_.lastDraggedItem() ? lm_.lastDraggedItem() : Piece{}; }
  Piece LastSwitched() const { return lm_.lastSwitchedItem() ? lm_.lastSwitchedItem() : Piece{}; }
  bool DragIsHorizontal() const;
  int Range(int min, int max) const;
  void MarkNextType(const Piece& piece, ItemsTypes type) const;

 private:
  const LevelManager& lm_;
};

using Combine = BasicCombine<ItemRef>;

class CombineManager : public CombineSearch<LevelCombineView> {
 public:
  using CombineSearch<LevelCombineView>::GetCombine;
  // All combinations on the level engine's board (nothing without a level engine).
  std::vector<std::vector<ItemRef>> GetCombine();
  // A cell exists at the position (unsafe lookup).
  static bool IsSquareNotNull(const Square* square) { return square != nullptr; }
};

}  // namespace prismdrop
