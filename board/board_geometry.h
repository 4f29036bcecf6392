// Board geometry: cell indices, clamped lookups and the local position of a cell under the board
// root. Column 0 is at the left, row 0 at the top; cells are stored row-major.
#pragma once

#include <optional>
#include <vector>

namespace prismdrop {

struct CellPos {
  int col = 0;
  int row = 0;
  bool operator==(const CellPos&) const = default;
};

struct BoardGeometry {
  int maxCols = 9;
  int maxRows = 9;
  float squareWidth = 1.2f;   // cell pitch in world units
  float squareHeight = 1.2f;  // cell pitch in world units
  float firstX = 0.f;         // local position of cell (0, 0), the top-left cell
  float firstY = 0.f;

  int CellCount() const { return maxCols * maxRows; }
  bool Contains(int col, int row) const {
    return col >= 0 && row >= 0 && col < maxCols && row < maxRows;
  }
  // Row-major index; the position must be on the board.
  int Index(int col, int row) const { return row * maxCols + col; }
  CellPos PosOf(int index) const { return {index % maxCols, index / maxCols}; }
  // The position clamped into the board (the "safe" lookup).
  CellPos Clamp(int col, int row) const;
  // Index of (col, row): clamped when `safe`, nothing outside the board otherwise.
  std::optional<int> Lookup(int col, int row, bool safe) const;

  // Local position of a cell under the board root (y grows upward, rows grow downward).
  float CellX(int col) const { return firstX + squareWidth * static_cast<float>(col); }
  float CellY(int row) const { return firstY - squareHeight * static_cast<float>(row); }

  // Indices of the row left to right / the column top to bottom (safe lookups).
  std::vector<int> RowIndices(int row) const;
  std::vector<int> ColumnIndices(int col) const;
  // The 3x3 block centred on a cell, rows top to bottom, columns left to right, safe lookups:
  // at the board edge the clamped cells repeat, so the list always has nine entries.
  std::vector<int> AroundIndices(int col, int row) const;
};

}  // namespace prismdrop
