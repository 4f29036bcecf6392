// The combination search on plain grids: line shapes, crossings, what breaks a line, which
// special piece a combination earns and which piece turns into it.
#include "board/combine_search.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board/grid_combine_view.h"

namespace prismdrop {

namespace {

// Rows of a small board: R G B Y P colours 0..4, '*' a colour bomb, 'I' an ingredient, '.' a
// cell without a piece.
BoardGrid Grid(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // shorter.
  BoardGrid g(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  // A letter's place in this string is its colour: 'B' is found at 2. A character found nowhere,
  // such as '.', leaves the cell without a piece.
  const std::string colours = "RGBYP";
  for (int r = 0; r < g.Rows(); ++r) {
    for (int c = 0; c < g.Cols(); ++c) {
      const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (ch == '*')
        g.Put(c, r, kBombColor, ItemsTypes::BOMB);
      else if (ch == 'I')
        g.Put(c, r, kIngredientColor, ItemsTypes::INGREDIENT);
      else if (const auto i = colours.find(ch); i != std::string::npos)
        g.Put(c, r, static_cast<int>(i));
    }
  }
  return g;
}

// The negative column makes the test skip SetSwap, so the search sees a cascade.
constexpr CellPos kNoSwap{-1, -1};

struct Shape {
  const char* name;
  std::vector<std::string> rows;
  // Swap: dragged cell, switched cell, drag direction; dragged.col < 0 means a cascade.
  CellPos dragged{-1, -1};
  CellPos switched{-1, -1};
  int dirX = 0, dirY = 0;
  // Expected: per combination its hCount, vCount, entries, distinct pieces and kind.
  struct Expect {
    // A merged shape lists its crossing piece twice, so entries exceeds distinct by one. For an L
    // of three and three, the row counts 3 by 1 and the column 1 by 3; merging gives 3 + 1 - 1 = 3
    // both ways, with 6 entries and 5 pieces.
    int h, v, entries, distinct;
    ItemsTypes kind;
  };
  // Listed in the search's own order: merged shapes come first, then the lines left over.
  std::vector<Expect> combines;
  // Where the special piece goes (first mark), when one is expected.
  CellPos markedAt{-1, -1};
};

// GoogleTest finds this by argument lookup and prints a failing case by its name.
void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.name;
}

class CombineShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(CombineShapes, FindsTheCombinationsAndTheirSpecialPieces) {
  const Shape& s = GetParam();
  const BoardGrid g = Grid(s.rows);
  // Drawing the lower bound makes the random choices fixed: without a swap the first member is
  // marked, and the stripe coin, 0, would give a vertical one.
  GridCombineView view(g, [](int lo, int) { return lo; });
  // The swap must be set before the search, because both the stripe direction and the marked piece
  // depend on it.
  if (s.dragged.col >= 0) view.SetSwap(s.dragged, s.switched, s.dirX, s.dirY);
  CombineSearch<GridCombineView> search;
  const auto result = search.GetCombine(view);
  ASSERT_EQ(result.size(), s.combines.size()) << s.name;
  for (std::size_t i = 0; i < result.size(); ++i) {
    // The search's combines holds pool indices in the same order as the returned lists, so entry i
    // of both is the same combination. The counts and the kind are kept only in the pool.
    const auto& c = search.combine(search.combines[i]);
    const auto& e = s.combines[i];
    EXPECT_EQ(c.hCount, e.h) << s.name << " #" << i;
    EXPECT_EQ(c.vCount, e.v) << s.name << " #" << i;
    EXPECT_EQ(static_cast<int>(result[i].size()), e.entries) << s.name << " #" << i;
    // The set compares piece handles, so pieces of equal colour still count separately.
    EXPECT_EQ(static_cast<int>(std::set(result[i].begin(), result[i].end()).size()), e.distinct)
        << s.name << " #" << i;
    EXPECT_EQ(c.nextType, e.kind) << s.name << " #" << i;
  }
  // Combinations of kind NONE get no mark, so a case without a special piece must leave the list
  // empty.
  if (s.markedAt.col >= 0) {
    ASSERT_FALSE(view.marks.empty()) << s.name;
    EXPECT_EQ(view.marks[0].first, s.markedAt) << s.name;
  } else {
    EXPECT_TRUE(view.marks.empty()) << s.name;
  }
}

using T = ItemsTypes;
// The crossing cases show the order in which kinds are decided: length above four wins over a
// crossing, and a crossing wins over a stripe, so 5 by 3 is a bomb and 4 by 3 a package. With two
// columns on one row, the row merges with the left column first; the right column then meets an
// already merged shape and stays a line of its own. The merged list starts with the row's pieces,
// which puts the mark at (0, 1).
INSTANTIATE_TEST_SUITE_P(
    Shapes, CombineShapes,
    ::testing::Values(
        Shape{"row of three", {"RRR", "GBG"}, kNoSwap, kNoSwap, 0, 0, {{3, 1, 3, 3, T::NONE}}},
        Shape{
            "column of three", {"RG", "RB", "RG"}, kNoSwap, kNoSwap, 0, 0, {{1, 3, 3, 3, T::NONE}}},
        Shape{"row of four after a horizontal swap of its last piece",
              {"RRRR", "GBGB"},
              {3, 0},
              {4, 0},
              -1,
              0,
              {{4, 1, 4, 4, T::HORIZONTAL_STRIPPED}},
              {3, 0}},
        Shape{"row of four after a vertical swap",
              {"RRRR", "GBGB"},
              {1, 0},
              {1, 1},
              0,
              -1,
              {{4, 1, 4, 4, T::VERTICAL_STRIPPED}},
              {1, 0}},
        Shape{"column of four made by a horizontal swap",
              {"RG", "RB", "RG", "RB"},
              {0, 2},
              {1, 2},
              -1,
              0,
              {{1, 4, 4, 4, T::HORIZONTAL_STRIPPED}},
              {0, 2}},
        Shape{"row of five",
              {"RRRRR", "GBGBG"},
              kNoSwap,
              kNoSwap,
              0,
              0,
              {{5, 1, 5, 5, T::BOMB}},
              {0, 0}},
        Shape{"L of three and three",
              {"RRR", "RGB", "RBG"},
              kNoSwap,
              kNoSwap,
              0,
              0,
              {{3, 3, 6, 5, T::PACKAGE}},
              {0, 0}},
        Shape{
            "T", {"RRR", "GRB", "BRG"}, kNoSwap, kNoSwap, 0, 0, {{3, 3, 6, 5, T::PACKAGE}}, {0, 0}},
        Shape{"row of four crossing a column of three",
              {"RRRR", "GRBG", "BRGB"},
              kNoSwap,
              kNoSwap,
              0,
              0,
              {{4, 3, 7, 6, T::PACKAGE}},
              {0, 0}},
        Shape{"row of five crossing a column of three",
              {"RRRRR", "GBRGB", "BGRBG"},
              kNoSwap,
              kNoSwap,
              0,
              0,
              {{5, 3, 8, 7, T::BOMB}},
              {0, 0}},
        Shape{"row of three crossing two columns of three",
              {"RGR", "RRR", "RBR"},
              kNoSwap,
              kNoSwap,
              0,
              0,
              {{3, 3, 6, 5, T::PACKAGE}, {1, 3, 3, 3, T::NONE}},
              {0, 1}},
        Shape{"a colour bomb breaks the row", {"RR*R", "GBGB"}, kNoSwap, kNoSwap, 0, 0, {}},
        Shape{"an ingredient between two pairs", {"RRIRR", "GBGBG"}, kNoSwap, kNoSwap, 0, 0, {}},
        Shape{"pieces missing in between", {"RR.R", "GBGB"}, kNoSwap, kNoSwap, 0, 0, {}}),
    [](const ::testing::TestParamInfo<Shape>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "row of three"
      // becomes "row_of_three". Case names must still differ after the change.
      std::string name = param.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(CombineSearch, MarkGoesToTheSwitchedPieceWhenTheDraggedOneHasAnotherColour) {
  // Row 0 is a line of four reds; the dragged piece is the green below its first red, so the
  // red it was swapped with is chosen over the random member.
  const BoardGrid g = Grid({"RRRR", "GBGB"});
  GridCombineView view(g, [](int lo, int) { return lo + 1; });  // random member: (1,0)
  // With a dragged piece present the stripe follows the drag instead of the coin. The direction
  // (0, -1) has no horizontal part, hence the vertical stripe expected below.
  view.SetSwap({0, 1}, {0, 0}, 0, -1);
  CombineSearch<GridCombineView> search;
  ASSERT_EQ(search.GetCombine(view).size(), 1u);
  ASSERT_EQ(view.marks.size(), 1u);
  EXPECT_EQ(view.marks[0].first, (CellPos{0, 0}));
  EXPECT_EQ(view.marks[0].second, ItemsTypes::VERTICAL_STRIPPED);
}

TEST(CombineSearch, WithoutASwapTheMarkIsARandomMemberAndTheStripeACoin) {
  const BoardGrid g = Grid({"RRRR", "GBGB"});
  std::set<ItemsTypes> kinds;
  for (int coin = 0; coin < 2; ++coin) {
    // The two draws are told apart by their upper bound: the coin is drawn from [0, 2) and the
    // member from [0, 4), which yields 3. This holds because the line has four entries, not two.
    GridCombineView view(g, [coin](int, int hi) { return hi == 2 ? coin : hi - 1; });
    CombineSearch<GridCombineView> search;
    ASSERT_EQ(search.GetCombine(view).size(), 1u);
    ASSERT_EQ(view.marks.size(), 1u);
    EXPECT_EQ(view.marks[0].first, (CellPos{3, 0}));  // the last member, as drawn
    kinds.insert(view.marks[0].second);
  }
  EXPECT_EQ(kinds, (std::set{ItemsTypes::VERTICAL_STRIPPED, ItemsTypes::HORIZONTAL_STRIPPED}));
}

// One search object runs over two boards in turn. Its pool of combinations is kept between calls
// while the index lists are cleared, so the empty result for the second board shows that nothing
// of the first one leaks in, and the last call shows that the pool can be filled again.
TEST(CombineSearch, ReusesItsStateAcrossSearches) {
  CombineSearch<GridCombineView> search;
  const BoardGrid a = Grid({"RRR", "GBG", "BGB"});
  const BoardGrid b = Grid({"RGB", "GBR", "BRG"});
  GridCombineView va(a, [](int lo, int) { return lo; });
  GridCombineView vb(b, [](int lo, int) { return lo; });
  EXPECT_EQ(search.GetCombine(va).size(), 1u);
  EXPECT_TRUE(search.GetCombine(vb).empty());
  EXPECT_TRUE(search.tempCombines.empty());
  EXPECT_EQ(search.GetCombine(va).size(), 1u);
}

TEST(CombineSearch, IsCombineMatchThree) {
  const BoardGrid g = Grid({"RRR"});
  CombineSearch<GridCombineView>::Combine c;
  EXPECT_FALSE(CombineSearch<GridCombineView>::IsCombineMatchThree(c));
  // Fed by hand, without a search. Each step to the right raises hCount, while the first piece
  // already sets vCount to 1, because a horizontal line is one row high.
  for (int col = 0; col < 3; ++col) c.AddingItem(g.PieceAt(col, 0), {col, 0});
  EXPECT_EQ(c.hCount, 3);
  EXPECT_EQ(c.vCount, 1);
  EXPECT_TRUE(CombineSearch<GridCombineView>::IsCombineMatchThree(c));
}

}  // namespace

}  // namespace prismdrop
