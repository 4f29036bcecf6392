// The hint search's patterns. Each line pattern's board-edge condition is exactly "all three of
// its cells lie on the board", so the cell checks below stand in for the conditions.
#include "board/hint_search.h"

namespace prismdrop {

namespace {

struct Offset {
  int dc;
  int dr;
};

struct LinePattern {
  Offset mover;
  Offset first;
  Offset second;
  HintDirection direction;
};

// The mover is swapped into the target cell T; the two others already stand in line with T.
constexpr std::array<LinePattern, 12> kLinePatterns{{
    {{0, 1}, {-1, 0}, {-2, 0}, HintDirection::Up},      // 1: below T, two to the left
    {{0, -1}, {-1, 0}, {-2, 0}, HintDirection::Down},   // 2: above T, two to the left
    {{0, 1}, {1, 0}, {2, 0}, HintDirection::Up},        // 3: below T, two to the right
    {{0, -1}, {1, 0}, {2, 0}, HintDirection::Down},     // 4: above T, two to the right
    {{1, 0}, {0, -1}, {0, -2}, HintDirection::Left},    // 5: right of T, two above
    {{1, 0}, {0, 1}, {0, 2}, HintDirection::Left},      // 6: right of T, two below
    {{-1, 0}, {0, -1}, {0, -2}, HintDirection::Right},  // 7: left of T, two above
    {{-1, 0}, {0, 1}, {0, 2}, HintDirection::Right},    // 8: left of T, two below
    {{-1, 0}, {1, 0}, {2, 0}, HintDirection::Right},    // 9: left of T, two beyond it on the right
    {{1, 0}, {-1, 0}, {-2, 0}, HintDirection::Left},    // 10: right of T, two on the left
    {{0, -1}, {0, 1}, {0, 2}, HintDirection::Down},     // 11: above T, two below it
    {{0, 1}, {0, -1}, {0, -2}, HintDirection::Up},      // 12: below T, two above it
}};

// A target cell must be an open cell (a piece can stand in it).
bool TargetKindAllows(SquareTypes t) {
  return t != SquareTypes::NONE && t != SquareTypes::SOLIDBLOCK &&
         t != SquareTypes::UNDESTROYABLE && t != SquareTypes::THRIVING;
}

// The cell exists and holds a piece of `color`; a mover must not be wired.
bool Holds(const HintBoard& b, int col, int row, int color, bool mover) {
  if (!b.Contains(col, row) || b.Color(col, row) != color) return false;
  return !mover || b.Type(col, row) != SquareTypes::WIREBLOCK;
}

std::optional<HintMove> TryLine(const HintBoard& b, int color, int col, int row,
                                const LinePattern& p) {
  const CellPos mover{col + p.mover.dc, row + p.mover.dr};
  const CellPos first{col + p.first.dc, row + p.first.dr};
  const CellPos second{col + p.second.dc, row + p.second.dr};
  if (!Holds(b, mover.col, mover.row, color, true) ||
      !Holds(b, first.col, first.row, color, false) ||
      !Holds(b, second.col, second.row, color, false))
    return std::nullopt;
  HintMove m;
  m.combineType = CombineType::LShape;
  m.color = color;
  m.target = {col, row};
  m.mover = mover;
  m.direction = p.direction;
  m.cells = {mover, first, second};
  return m;
}

std::optional<HintMove> TryVShape(const HintBoard& b, int color, int col, int row) {
  if (b.Type(col, row) == SquareTypes::WIREBLOCK) return std::nullopt;
  std::array<CellPos, 4> found{};
  int count = 0, vertical = 0;
  const auto look = [&](int c, int r, bool isVertical) {
    if (!b.Contains(c, r) || b.Color(c, r) != color) return;
    if (count < 4) found[static_cast<std::size_t>(count)] = {c, r};
    ++count;
    if (isVertical) ++vertical;
  };
  look(col, row + 1, true);   // below
  look(col, row - 1, true);   // above
  look(col - 1, row, false);  // left
  look(col + 1, row, false);  // right
  // Three or more: with all four neighbours of one colour (a plus), moving the left one into T
  // still makes the column above and below T a line.
  if (count < 3) return std::nullopt;
  HintMove m;
  m.combineType = CombineType::VShape;
  m.color = color;
  m.target = {col, row};
  m.cells = {found[0], found[1], found[2]};
  if (vertical == 2) {
    // The horizontal piece (third found) is dragged across into T.
    m.mover = found[2];
    m.direction = m.mover.col <= found[0].col ? HintDirection::Right : HintDirection::Left;
  } else {
    // The vertical piece (first found) is dragged into T.
    m.mover = found[0];
    m.direction = m.mover.row > row ? HintDirection::Up : HintDirection::Down;
  }
  if (b.Type(m.mover.col, m.mover.row) == SquareTypes::WIREBLOCK) return std::nullopt;
  return m;
}

}  // namespace

std::optional<HintMove> FindHintMove(const HintBoard& board, int colours) {
  for (int color = 0; color < colours; ++color) {
    for (int col = 0; col < board.cols; ++col) {
      for (int row = 0; row < board.rows; ++row) {
        const SquareTypes t = board.Type(col, row);
        if (t == SquareTypes::WIREBLOCK || !board.HasPiece(col, row)) continue;
        if (!TargetKindAllows(t)) continue;
        for (const LinePattern& p : kLinePatterns)
          if (auto m = TryLine(board, color, col, row, p)) return m;
        if (auto m = TryVShape(board, color, col, row)) return m;
      }
    }
  }
  return std::nullopt;
}

void HintDirectionVector(HintDirection direction, float& x, float& y) {
  x = y = 0.f;
  switch (direction) {
    case HintDirection::Up:
      y = 1.f;
      break;
    case HintDirection::Down:
      y = -1.f;
      break;
    case HintDirection::Left:
      x = -1.f;
      break;
    case HintDirection::Right:
      x = 1.f;
      break;
  }
}

}  // namespace prismdrop
