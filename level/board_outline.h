// Placement of the decorative border around the open part of a board: straight edges where an
// open cell meets a hole or the board edge, outer corners where two such edges meet, and inner
// corners where two open neighbours enclose a closed diagonal.
#pragma once

#include <functional>
#include <vector>

namespace prismdrop {

enum class OutlineKind { Edge = 1, OuterCorner = 2, InnerCorner = 3 };

// One border piece on cell (col, row). Rotation is counter-clockwise in degrees, matching the
// border pictures: an edge at 0 marks the cell's top side (90 left, 180 bottom, 270 right); an
// outer corner at 0 rounds the cell's top-left corner (90 bottom-left, 180 bottom-right, 270
// top-right); an inner corner at 0 bends around a hole up and to the right of the corner (90 up
// and left, 180 down and left, 270 down and right). The offset (cell-local units, y up) moves
// the piece toward the side or corner it marks.
struct OutlinePiece {
  int col = 0;
  int row = 0;
  OutlineKind kind = OutlineKind::Edge;
  float rotation = 0.f;
  float dx = 0.f;
  float dy = 0.f;
};

// How far a piece is shifted from the cell's centre toward the side or corner it marks.
inline constexpr float kOutlineShift = 0.395f;

// Every border piece, cells row by row. `isOpen(col, row)` answers for positions on the board;
// positions outside count as closed.
std::vector<OutlinePiece> PlanOutline(int cols, int rows,
                                      const std::function<bool(int, int)>& isOpen);

}  // namespace prismdrop
