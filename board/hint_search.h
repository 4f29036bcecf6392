// The hint search's pure part: on a snapshot of the board (cell kinds and piece colours), find one
// swap of a single piece that would make a line of three. It knows the twelve line patterns (a
// piece one step beside a target cell, two of its colour already in line with that cell) and the
// three-neighbour pattern (three or all four neighbours of a target cell share a colour).
// Special pieces never count: colour bombs and ingredients carry colours no search walks.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_types.h"

namespace prismdrop {

// Kind of pattern found. 32-bit like the rest of the board's enumerations.
enum class CombineType : int { LShape = 0, VShape = 1 };

// Drag directions of the mover in board terms (up is toward row 0).
enum class HintDirection { Up, Down, Left, Right };

// What the search needs of a board: per cell its kind (NONE also outside the board) and the
// colour of its piece (kNoPiece for an empty cell).
struct HintBoard {
  static constexpr int kNoPiece = -1000000;

  int cols = 0;
  int rows = 0;
  std::vector<SquareTypes> types;  // row-major
  std::vector<int> colors;         // row-major; kNoPiece where the cell holds no piece

  HintBoard() = default;
  HintBoard(int c, int r)
      : cols(c),
        rows(r),
        types(static_cast<std::size_t>(c * r), SquareTypes::EMPTY),
        colors(static_cast<std::size_t>(c * r), kNoPiece) {}

  bool Contains(int col, int row) const { return col >= 0 && row >= 0 && col < cols && row < rows; }
  int Index(int col, int row) const { return row * cols + col; }
  SquareTypes Type(int col, int row) const {
    return types[static_cast<std::size_t>(Index(col, row))];
  }
  int Color(int col, int row) const { return colors[static_cast<std::size_t>(Index(col, row))]; }
  bool HasPiece(int col, int row) const { return Color(col, row) != kNoPiece; }
};

struct HintMove {
  CombineType combineType = CombineType::LShape;
  int color = 0;
  CellPos target;  // the cell the mover is swapped into
  CellPos mover;   // the piece to drag
  HintDirection direction = HintDirection::Up;
  std::array<CellPos, 3> cells;  // the three pieces of the hint (mover first for line patterns)
};

// The first move found, walking colours 0 .. colours-1, then columns left to right, then rows top
// to bottom, then the twelve line patterns in order and the three-neighbour pattern; nothing when
// the board holds no such move.
std::optional<HintMove> FindHintMove(const HintBoard& board, int colours);

// The drag direction as a unit vector in world terms (y up): up (0, 1), down (0, -1), left (-1, 0),
// right (1, 0).
void HintDirectionVector(HintDirection direction, float& x, float& y);

}  // namespace prismdrop
