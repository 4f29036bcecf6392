// The plain board used by tests, tools and benchmarks.
#include "board/board_grid.h"

namespace prismdrop {

// Stores the board as one flat vector of cells and shows it to the run search through piece
// handles, which are plain pointers into those cells. Runs and FillWithoutLines turn the handles
// they get back into positions with PosOf. The vector is sized here and no method resizes it, so
// recolouring a piece in place keeps its handle valid.
BoardGrid::BoardGrid(int cols, int rows) {
  geometry_.maxCols = cols;
  geometry_.maxRows = rows;
  cells_.resize(static_cast<std::size_t>(cols * rows));
}

void BoardGrid::Put(int col, int row, int color, ItemsTypes kind) {
  At(col, row).piece = GridPiece{color, kind, false, false};
}

BoardGrid::Piece BoardGrid::PieceAt(int col, int row) const {
  if (!geometry_.Contains(col, row)) return nullptr;
  const GridCell& cell = At(col, row);
  return cell.piece ? &*cell.piece : nullptr;
}

std::optional<SquareTypes> BoardGrid::CellTypeAt(int col, int row) const {
  if (!geometry_.Contains(col, row)) return std::nullopt;
  return At(col, row).type;
}

// Compares addresses, not values, because many pieces share a colour and kind. A null handle
// matches no cell and gives {-1, -1}.
CellPos BoardGrid::PosOf(Piece p) const {
  for (int i = 0; i < geometry_.CellCount(); ++i) {
    const GridCell& cell = cells_[static_cast<std::size_t>(i)];
    if (cell.piece && &*cell.piece == p) return geometry_.PosOf(i);
  }
  return {-1, -1};
}

std::vector<std::vector<CellPos>> BoardGrid::Runs() const {
  PieceTable<Piece> counted;
  std::vector<std::vector<CellPos>> out;
  for (const auto& run : run_search::AllRuns(*this, FindSeparating::NONE, 3, counted)) {
    auto& positions = out.emplace_back();
    for (Piece p : run) positions.push_back(PosOf(p));
  }
  return out;
}

// A result equal to maxPasses does not tell whether lines remain, since the loop then ends without
// another search.
int BoardGrid::FillWithoutLines(int colorLimit, const RangeFn& range, int maxPasses) {
  // Pieces are made first and choose their colour afterwards, in the order they were made, as on
  // the real board; a neighbour that has not chosen yet has no colour to avoid.
  std::vector<CellPos> made;
  for (int col = 0; col < Cols(); ++col) {
    for (int row = Rows() - 1; row >= 0; --row) {
      GridCell& cell = At(col, row);
      if (!CanGoInto(cell.type) || cell.piece) continue;
      cell.piece = GridPiece{};
      made.push_back({col, row});
    }
  }
  for (const CellPos& p : made) {
    At(p.col, p.row).piece->color =
        ChooseColour(colorLimit, -1, run_search::NeighbourColours(*this, p.col, p.row), range);
  }
  int passes = 0;
  PieceTable<Piece> counted;
  while (passes < maxPasses) {
    const auto runs = run_search::AllRuns(*this, FindSeparating::NONE, 3, counted);
    if (runs.empty()) break;
    ++passes;
    for (const auto& run : runs) {
      for (std::size_t i = 0; i < run.size(); ++i) {
        const CellPos p = PosOf(run[i]);
        GridPiece& piece = *At(p.col, p.row).piece;
        // The second argument shifts with the place in the run: a line of three in colour 2 passes
        // 2, 3 and 4.
        piece.color = ChooseColour(colorLimit, piece.color + static_cast<int>(i),
                                   run_search::NeighbourColours(*this, p.col, p.row), range);
      }
    }
  }
  return passes;
}

}  // namespace prismdrop
