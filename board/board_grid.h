// A plain board of cell kinds and piece values for tests, tools and benchmarks: the same rules as
// the game's cells (run search, colour choice, first fill) without any scene objects.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_types.h"
#include "board/run_search.h"

namespace prismdrop {

struct GridPiece {
  int color = kNoColor;
  ItemsTypes kind = ItemsTypes::NONE;
  bool destroying = false;
  bool justCreated = false;
};

struct GridCell {
  SquareTypes type = SquareTypes::EMPTY;
  std::optional<GridPiece> piece;
};

class BoardGrid {
 public:
  using Piece = const GridPiece*;
  // Draws an integer from [min, max).
  using RangeFn = std::function<int(int, int)>;

  BoardGrid(int cols, int rows);

  int Cols() const { return geometry_.maxCols; }
  int Rows() const { return geometry_.maxRows; }
  const BoardGeometry& Geometry() const { return geometry_; }

  GridCell& At(int col, int row) {
    return cells_[static_cast<std::size_t>(geometry_.Index(col, row))];
  }
  const GridCell& At(int col, int row) const {
    return cells_[static_cast<std::size_t>(geometry_.Index(col, row))];
  }
  // Puts a plain piece of the given colour into the cell.
  void Put(int col, int row, int color, ItemsTypes kind = ItemsTypes::NONE);
  void SetOnlyFalling(bool on) { onlyFalling_ = on; }

  // Board view of the run search.
  Piece PieceAt(int col, int row) const;
  std::optional<SquareTypes> CellTypeAt(int col, int row) const;
  int Color(Piece p) const { return p->color; }
  ItemsTypes Kind(Piece p) const { return p->kind; }
  bool Destroying(Piece p) const { return p->destroying; }
  bool JustCreated(Piece p) const { return p->justCreated; }
  bool OnlyFalling() const { return onlyFalling_; }

  // Every run of three or more, in the game's scan order, as cell positions.
  std::vector<std::vector<CellPos>> Runs() const;
  CellPos PosOf(Piece p) const;

  // The first fill, as the game does it: a piece in every open cell that can be entered (columns
  // left to right, rows bottom to top), each choosing its colour by the neighbour rule, then
  // recolouring ready-made lines until none is left or `maxPasses` passes were made. Returns the
  // passes used.
  int FillWithoutLines(int colorLimit, const RangeFn& range, int maxPasses = 100);

 private:
  BoardGeometry geometry_;
  std::vector<GridCell> cells_;
  bool onlyFalling_ = false;
};

}  // namespace prismdrop
