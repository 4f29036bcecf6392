// The combination view of the plain grid (board/board_grid.h) for tests, tools and benchmarks:
// the grid's pieces, the two pieces of a pretend swap, a supplied random source, and the marks
// the search leaves (which piece turns into which special piece).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "board/board_grid.h"

namespace prismdrop {

class GridCombineView {
 public:
  using Piece = BoardGrid::Piece;
  using RangeFn = std::function<int(int, int)>;

  GridCombineView(const BoardGrid& grid, RangeFn range) : grid_(grid), range_(std::move(range)) {}

  // The swap that preceded the search: the dragged piece, the one it swapped with, and the
  // dragged piece's direction (x, y).
  void SetSwap(CellPos dragged, CellPos switched, int dirX, int dirY) {
    dragged_ = grid_.PieceAt(dragged.col, dragged.row);
    switched_ = grid_.PieceAt(switched.col, switched.row);
    dirX_ = dirX;
    dirY_ = dirY;
  }

  Piece PieceAt(int col, int row) const { return grid_.PieceAt(col, row); }
  int Cols() const { return grid_.Cols(); }
  int Rows() const { return grid_.Rows(); }
  int Color(Piece p) const { return grid_.Color(p); }
  ItemsTypes Kind(Piece p) const { return grid_.Kind(p); }
  Piece LastDragged() const { return dragged_; }
  Piece LastSwitched() const { return switched_; }
  bool DragIsHorizontal() const {
    return (dirX_ < 0 ? -dirX_ : dirX_) > (dirY_ < 0 ? -dirY_ : dirY_);
  }
  int Range(int min, int max) const { return range_(min, max); }
  void MarkNextType(Piece p, ItemsTypes type) { marks.emplace_back(grid_.PosOf(p), type); }

  std::vector<std::pair<CellPos, ItemsTypes>> marks;

 private:
  const BoardGrid& grid_;
  RangeFn range_;
  Piece dragged_ = nullptr;
  Piece switched_ = nullptr;
  int dirX_ = 0, dirY_ = 0;
};

}  // namespace prismdrop
