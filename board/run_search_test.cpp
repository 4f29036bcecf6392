// Run search and colour choice on a plain grid: runs through a cell, all runs of a board, the
// pieces that break runs, only-falling mode, the neighbour colour rule and the first fill.
#include "board/run_search.h"

#include <gtest/gtest.h>

#include <random>

#include "board/board_grid.h"

namespace prismdrop {

namespace {

// Builds a grid from rows of characters: a digit is a plain piece of that colour, '.' an empty
// open cell, '#' a hole, 'B' a colour bomb, 'I' an ingredient, 'S' a solid block, 'W' a wired
// cell holding a piece of colour 0, 'n' a piece that has not chosen its colour yet.
BoardGrid Grid(const std::vector<std::string>& rows) {
  BoardGrid g(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int r = 0; r < g.Rows(); ++r) {
    for (int c = 0; c < g.Cols(); ++c) {
      const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (ch >= '0' && ch <= '9') g.Put(c, r, ch - '0');
      if (ch == '#') g.At(c, r).type = SquareTypes::NONE;
      if (ch == 'S') g.At(c, r).type = SquareTypes::SOLIDBLOCK;
      if (ch == 'B') g.Put(c, r, kBombColor, ItemsTypes::BOMB);
      if (ch == 'n') g.Put(c, r, kNoColor);
      if (ch == 'n') g.Put(c, r, kNoColor);
      if (ch == 'I') g.Put(c, r, kIngredientColor, ItemsTypes::INGREDIENT);
      if (ch == 'W') {
        g.At(c, r).type = SquareTypes::WIREBLOCK;
        g.Put(c, r, 0);
      }
    }
  }
  return g;
}

std::vector<CellPos> Sorted(std::vector<CellPos> v) {
  std::sort(v.begin(), v.end(),
            [](CellPos a, CellPos b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  return v;
}

std::vector<CellPos> RunAt(const BoardGrid& g, int col, int row,
                           FindSeparating sep = FindSeparating::NONE) {
  PieceTable<BoardGrid::Piece> counted;
  std::vector<CellPos> out;
  for (auto p : run_search::RunAround(g, col, row, sep, 3, counted)) out.push_back(g.PosOf(p));
  return Sorted(out);
}

TEST(RunSearch, RunsThroughACell) {
  struct Case {
    std::vector<std::string> rows;
    CellPos at;
    std::vector<CellPos> run;
  };
  const Case cases[] = {
      {{"111", "234", "342"}, {1, 0}, {{0, 0}, {1, 0}, {2, 0}}},
      {{"12", "13", "14"}, {0, 2}, {{0, 0}, {0, 1}, {0, 2}}},
      {{"11", "23"}, {0, 0}, {}},
      // A colour bomb or an ingredient breaks a line.
      {{"11B1"}, {0, 0}, {}},
      {{"22I22"}, {0, 0}, {}},
      // The corner of an L gives only the vertical part.
      {{"1..", "1..", "111"}, {0, 2}, {{0, 0}, {0, 1}, {0, 2}}},
      // A hole ends a run.
      {{"11#1"}, {0, 0}, {}},
      // Pieces without a colour yet form no line.
      {{"nnn"}, {0, 0}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunAt(Grid(c.rows), c.at.col, c.at.row), Sorted(c.run)) << c.rows[0];
}

TEST(RunSearch, SeparatingChoosesTheAxis) {
  const BoardGrid g = Grid({"1..", "1..", "111"});
  EXPECT_EQ(RunAt(g, 0, 2, FindSeparating::HORIZONTAL),
            (std::vector<CellPos>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(RunAt(g, 0, 2, FindSeparating::VERTICAL),
            (std::vector<CellPos>{{0, 0}, {0, 1}, {0, 2}}));
}

TEST(RunSearch, PiecesBeingDestroyedAreSkipped) {
  BoardGrid g = Grid({"111"});
  g.At(1, 0).piece->destroying = true;
  EXPECT_TRUE(RunAt(g, 0, 0).empty());
}

TEST(RunSearch, OnlyFallingModeSeesOnlyNewPieces) {
  BoardGrid g = Grid({"111", "222"});
  g.SetOnlyFalling(true);
  for (int c = 0; c < 3; ++c) g.At(c, 1).piece->justCreated = true;
  const auto runs = g.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0][0].row, 1);
}

TEST(RunSearch, AnLOrTIsOneRun) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<CellPos> run;
  };
  const Case cases[] = {
      {{"1..", "1..", "111"}, {{0, 0}, {0, 1}, {0, 2}}},  // upright found first
      {{"111", "1..", "1.."}, {{0, 0}, {0, 1}, {0, 2}}},
      {{"..1", "..1", "111"}, {{0, 2}, {1, 2}, {2, 2}}},  // the bar is met first
      {{"..1..", "..1..", "11111"}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
  };
  for (const Case& c : cases) {
    const auto runs = Grid(c.rows).Runs();
    ASSERT_EQ(runs.size(), 1u) << c.rows[0];
    EXPECT_EQ(Sorted(runs[0]), Sorted(c.run)) << c.rows[0];
  }
}

TEST(RunSearch, AllRunsListsEachRunOnceInScanOrder) {
  // An L is one run (its vertical part, found first); the row at the bottom right is another.
  const BoardGrid g = Grid({
      "1.....",
      "1.....",
      "111...",
      "...222",
  });
  const auto runs = g.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Sorted(runs[0]), (std::vector<CellPos>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(Sorted(runs[1]), (std::vector<CellPos>{{3, 3}, {4, 3}, {5, 3}}));
}

TEST(RunSearch, ALineThroughPiecesOfAShortRunIsFound) {
  // The scan visits (0,0) and (0,1) as a short upright first; the row through (0,1) still counts.
  const BoardGrid g = Grid({
      "12.",
      "111",
      "232",
  });
  const auto runs = g.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Sorted(runs[0]), (std::vector<CellPos>{{0, 1}, {1, 1}, {2, 1}}));
}

TEST(ColourChoice, AvoidsLeftRightAndBelow) {
  // Colour 0 left, 1 right, 2 below: with five colours only 3 and 4 remain.
  BoardGrid g = Grid({"0.1", ".2."});
  const auto avoid = run_search::NeighbourColours(g, 1, 0);
  EXPECT_EQ(avoid, (std::vector<int>{0, 1, 2}));
  std::mt19937 rng(7);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i)
    seen.insert(ChooseColour(5, -1, avoid, [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi - 1)(rng);
    }));
  EXPECT_EQ(seen, (std::set<int>{3, 4}));
}

TEST(ColourChoice, NeighbourRulesByCellKind) {
  struct Case {
    std::vector<std::string> rows;
    CellPos at;
    std::vector<int> avoid;
  };
  const Case cases[] = {
      {{".3"}, {0, 0}, {3}},        // column 0: only the right neighbour
      {{"3."}, {1, 0}, {3}},        // column 1 avoids column 0
      {{".W"}, {0, 0}, {}},         // a wired right neighbour is not considered
      {{".", "W"}, {0, 0}, {}},     // nor a wired one below
      {{"W."}, {1, 0}, {0}},        // a wired left neighbour is (it can be entered)
      {{"5.", "##"}, {1, 0}, {5}},  // holes contribute nothing
      {{".n", "n."}, {0, 0}, {}},   // neighbours without a colour yet are not avoided
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_search::NeighbourColours(Grid(c.rows), c.at.col, c.at.row), c.avoid) << c.rows[0];
}

TEST(ColourChoice, EveryColourExcludedKeepsTheFirstDraw) {
  int calls = 0;
  const int c = ChooseColour(2, 0, {1}, [&](int lo, int hi) {
    ++calls;
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);
    return 1;
  });
  EXPECT_EQ(c, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ChooseColour(0, -1, {},
                         [](int, int) -> int {
                           ADD_FAILURE();
                           return 0;
                         }),
            0);
}

TEST(FirstFill, LeavesNoLineOnManySeeds) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    BoardGrid g = Grid({
        "....#....",
        ".........",
        "..S......",
        ".........",
        "#.......#",
        ".........",
        "......W..",
        ".........",
        "....#....",
    });
    std::mt19937 rng(seed);
    const int colours = 3 + static_cast<int>(seed % 4);
    g.FillWithoutLines(colours, [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi - 1)(rng);
    });
    EXPECT_TRUE(g.Runs().empty()) << "seed " << seed;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c)
        EXPECT_EQ(g.At(c, r).piece.has_value(), CanGoInto(g.At(c, r).type)) << c << "," << r;
  }
}

TEST(FirstFill, OneColourGivesUpAfterTheLimit) {
  BoardGrid g(4, 4);
  const int passes = g.FillWithoutLines(
      1, [](int lo, int) { return lo; }, 10);
  EXPECT_EQ(passes, 10);
}

}  // namespace

}  // namespace prismdrop
