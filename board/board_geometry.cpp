// Board geometry lookups.
#include "board/board_geometry.h"

#include <algorithm>

namespace prismdrop {

// Maps cell positions to row-major indices, either clamped onto the board or refused when outside.
// The row, column and block lists use the clamped form, so column 12 on a board 9 wide becomes 8.
CellPos BoardGeometry::Clamp(int col, int row) const {
  return {std::clamp(col, 0, std::max(0, maxCols - 1)),
          std::clamp(row, 0, std::max(0, maxRows - 1))};
}

std::optional<int> BoardGeometry::Lookup(int col, int row, bool safe) const {
  if (maxCols <= 0 || maxRows <= 0) return std::nullopt;
  if (safe) {
    const CellPos p = Clamp(col, row);
    return Index(p.col, p.row);
  }
  if (!Contains(col, row)) return std::nullopt;
  return Index(col, row);
}

std::vector<int> BoardGeometry::RowIndices(int row) const {
  std::vector<int> out;
  for (int col = 0; col < maxCols; ++col) out.push_back(*Lookup(col, row, true));
  return out;
}

std::vector<int> BoardGeometry::ColumnIndices(int col) const {
  std::vector<int> out;
  for (int row = 0; row < maxRows; ++row) out.push_back(*Lookup(col, row, true));
  return out;
}

std::vector<int> BoardGeometry::AroundIndices(int col, int row) const {
  std::vector<int> out;
  // An empty board makes Lookup return nothing, which must not be dereferenced below.
  if (maxCols <= 0 || maxRows <= 0) return out;
  // Around (0, 0) on a 9x9 board this gives 0, 0, 1, 0, 0, 1, 9, 9, 10.
  for (int r = row - 1; r <= row + 1; ++r)
    for (int c = col - 1; c <= col + 1; ++c) out.push_back(*Lookup(c, r, true));
  return out;
}

}  // namespace prismdrop
