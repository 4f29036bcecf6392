// Board geometry: positions, safe and exact lookups, rows, columns and the 3x3 block.
#include "board/board_geometry.h"

#include <gtest/gtest.h>

namespace prismdrop {

namespace {

// Checks a default geometry whose cell numbers run row by row over nine columns. The pitch is 1.2,
// so column 8 stands at 9.6, while y falls as rows grow. Index and PosOf undo each other: 2 * 9 +
// 3 = 21.
TEST(BoardGeometry, CellPositionsFollowThePitch) {
  BoardGeometry g;
  EXPECT_FLOAT_EQ(g.CellX(0), 0.f);
  EXPECT_FLOAT_EQ(g.CellY(0), 0.f);
  EXPECT_NEAR(g.CellX(8), 9.6f, 1e-5);
  EXPECT_NEAR(g.CellY(8), -9.6f, 1e-5);
  EXPECT_EQ(g.Index(3, 2), 21);
  EXPECT_EQ(g.PosOf(21), (CellPos{3, 2}));
}

TEST(BoardGeometry, ExactLookupsEndAtTheEdgeSafeOnesClamp) {
  BoardGeometry g;
  struct Case {
    int col, row;
    bool safe;
    std::optional<int> index;
  };
  // Safe lookups clamp column and row separately: (4, 9) becomes (4, 8), and 8 * 9 + 4 = 76.
  const Case cases[] = {
      {9, 0, false, std::nullopt},
      {9, 0, true, 8},
      {-1, 0, false, std::nullopt},
      {-1, 0, true, 0},
      {0, -1, true, 0},
      {4, 9, true, 76},
      {4, 9, false, std::nullopt},
      {4, 4, false, 40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(g.Lookup(c.col, c.row, c.safe), c.index) << c.col << "," << c.row << " " << c.safe;
}

TEST(BoardGeometry, AroundTheCornerRepeatsClampedCells) {
  BoardGeometry g;
  // Clamping keeps the list at nine entries, so cell 0 fills the four places at or beyond the
  // corner.
  EXPECT_EQ(g.AroundIndices(0, 0), (std::vector<int>{0, 0, 1, 0, 0, 1, 9, 9, 10}));
  EXPECT_EQ(g.AroundIndices(4, 4), (std::vector<int>{30, 31, 32, 39, 40, 41, 48, 49, 50}));
  EXPECT_EQ(g.RowIndices(1).size(), 9u);
  EXPECT_EQ(g.ColumnIndices(2), (std::vector<int>{2, 11, 20, 29, 38, 47, 56, 65, 74}));
}

}  // namespace

}  // namespace prismdrop
