// The border plan.
#include "level/board_outline.h"

namespace prismdrop {

namespace {

// Sides in rotation order: top, left, bottom, right; as (dc, dr) with rows growing downward.
struct Dir {
  int dc, dr;
};
constexpr Dir kSides[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
// Corners in rotation order: top-left, bottom-left, bottom-right, top-right; each between two
// sides.
constexpr int kCornerSides[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

}  // namespace

std::vector<OutlinePiece> PlanOutline(int cols, int rows,
                                      const std::function<bool(int, int)>& isOpen) {
  const auto open = [&](int c, int r) {
    return c >= 0 && r >= 0 && c < cols && r < rows && isOpen(c, r);
  };
  std::vector<OutlinePiece> pieces;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      if (!open(col, row)) continue;
      bool closedSide[4];
      for (int s = 0; s < 4; ++s) {
        closedSide[s] = !open(col + kSides[s].dc, row + kSides[s].dr);
        if (closedSide[s])
          pieces.push_back({col, row, OutlineKind::Edge, 90.f * static_cast<float>(s),
                            kOutlineShift * static_cast<float>(kSides[s].dc),
                            -kOutlineShift * static_cast<float>(kSides[s].dr)});
      }
      for (int k = 0; k < 4; ++k) {
        const Dir a = kSides[kCornerSides[k][0]], b = kSides[kCornerSides[k][1]];
        const int dc = a.dc + b.dc, dr = a.dr + b.dr;
        const bool aClosed = closedSide[kCornerSides[k][0]],
                   bClosed = closedSide[kCornerSides[k][1]];
        OutlineKind kind;
        if (aClosed && bClosed) {
          kind = OutlineKind::OuterCorner;
        } else if (!aClosed && !bClosed && !open(col + dc, row + dr)) {
          kind = OutlineKind::InnerCorner;
        } else {
          continue;
        }
        // The inner-corner picture at 0 turns around a hole up-right: one quarter turn behind.
        const int turns = kind == OutlineKind::InnerCorner ? (k + 1) % 4 : k;
        pieces.push_back({col, row, kind, 90.f * static_cast<float>(turns),
                          kOutlineShift * static_cast<float>(dc),
                          -kOutlineShift * static_cast<float>(dr)});
      }
    }
  }
  return pieces;
}

}  // namespace prismdrop
