// Border plan: edges along holes and the board edge, outer and inner corners.
#include "level/board_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace prismdrop {

namespace {

// Layout rows: '#' hole, anything else open.
std::vector<OutlinePiece> Plan(const std::vector<std::string>& rows) {
  return PlanOutline(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                     [&](int c, int r) {
                       return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '#';
                     });
}

int Count(const std::vector<OutlinePiece>& pieces, OutlineKind kind) {
  return static_cast<int>(std::count_if(pieces.begin(), pieces.end(),
                                        [&](const OutlinePiece& p) { return p.kind == kind; }));
}

TEST(BoardOutline, ALoneCellHasFourEdgesAndFourOuterCorners) {
  const auto pieces = Plan({"."});
  EXPECT_EQ(Count(pieces, OutlineKind::Edge), 4);
  EXPECT_EQ(Count(pieces, OutlineKind::OuterCorner), 4);
  EXPECT_EQ(Count(pieces, OutlineKind::InnerCorner), 0);
  // The top edge is at rotation 0 and shifted up; the right edge at 270 and shifted right.
  EXPECT_EQ(pieces[0].rotation, 0.f);
  EXPECT_FLOAT_EQ(pieces[0].dy, kOutlineShift);
  EXPECT_EQ(pieces[3].rotation, 270.f);
  EXPECT_FLOAT_EQ(pieces[3].dx, kOutlineShift);
}

TEST(BoardOutline, AHoleInsideGetsEdgesAndInnerCorners) {
  const auto pieces = Plan({"...", ".#.", "..."});
  // The outer rim: 12 edges and 4 outer corners; around the hole: 4 edges on its neighbours and
  // 4 inner corners on its diagonal neighbours.
  EXPECT_EQ(Count(pieces, OutlineKind::Edge), 16);
  EXPECT_EQ(Count(pieces, OutlineKind::OuterCorner), 4);
  EXPECT_EQ(Count(pieces, OutlineKind::InnerCorner), 4);
  // The cell below-right of the hole bends around it up and to the left: rotation 90.
  const auto it = std::find_if(pieces.begin(), pieces.end(), [](const OutlinePiece& p) {
    return p.kind == OutlineKind::InnerCorner && p.col == 2 && p.row == 2;
  });
  ASSERT_NE(it, pieces.end());
  EXPECT_EQ(it->rotation, 90.f);
  EXPECT_FLOAT_EQ(it->dx, -kOutlineShift);
  EXPECT_FLOAT_EQ(it->dy, kOutlineShift);
}

TEST(BoardOutline, AFullRectangleHasOnlyItsRim) {
  const auto pieces = Plan({"....", "...."});
  EXPECT_EQ(Count(pieces, OutlineKind::Edge), 12);
  EXPECT_EQ(Count(pieces, OutlineKind::OuterCorner), 4);
  EXPECT_EQ(Count(pieces, OutlineKind::InnerCorner), 0);
  EXPECT_TRUE(Plan({"##", "##"}).empty());
}

}  // namespace

}  // namespace prismdrop
