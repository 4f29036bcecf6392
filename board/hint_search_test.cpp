// The hint search's patterns on small boards drawn as text.
#include "board/hint_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prismdrop {

namespace {

// Rows of tokens: a digit is a piece of that colour in an open cell, "." an empty open cell,
// "w<digit>" a wired piece, "#" a solid block, "x" a hole.
HintBoard Parse(const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> tokens;
  for (const std::string& line : rows) {
    std::vector<std::string> t;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j;
      if (j > i) t.push_back(line.substr(i, j - i));
      i = j;
    }
    tokens.push_back(t);
  }
  HintBoard b(static_cast<int>(tokens[0].size()), static_cast<int>(tokens.size()));
  for (int r = 0; r < b.rows; ++r) {
    for (int c = 0; c < b.cols; ++c) {
      const std::string& t = tokens[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const auto i = static_cast<std::size_t>(b.Index(c, r));
      if (t == "#") {
        b.types[i] = SquareTypes::SOLIDBLOCK;
      } else if (t == "x") {
        b.types[i] = SquareTypes::NONE;
      } else if (t[0] == 'w') {
        b.types[i] = SquareTypes::WIREBLOCK;
        b.colors[i] = t[1] - '0';
      } else if (t != ".") {
        b.colors[i] = t[0] - '0';
      }
    }
  }
  return b;
}

struct Case {
  const char* name;
  std::vector<std::string> rows;
  CombineType type;
  CellPos target, mover;
  HintDirection direction;
};

class HintPatternTest : public ::testing::TestWithParam<Case> {};

TEST_P(HintPatternTest, FindsTheMove) {
  const Case& c = GetParam();
  const auto move = FindHintMove(Parse(c.rows), 6);
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->combineType, c.type);
  EXPECT_EQ(move->target, c.target);
  EXPECT_EQ(move->mover, c.mover);
  EXPECT_EQ(move->direction, c.direction);
  if (c.type == CombineType::LShape) {
    EXPECT_EQ(move->cells[0], c.mover);
  }
}

// Colour 0 is the one that matters; 1..5 fill the rest without making moves of their own.
INSTANTIATE_TEST_SUITE_P(Patterns, HintPatternTest,
                         ::testing::Values(Case{"pattern1_two_left_mover_below",
                                                {"0 0 1 2", "3 4 0 5", "1 2 3 4"},
                                                CombineType::LShape,
                                                {2, 0},
                                                {2, 1},
                                                HintDirection::Up},
                                           Case{"pattern2_two_left_mover_above",
                                                {"3 4 0 5", "0 0 1 2", "1 2 3 4"},
                                                CombineType::LShape,
                                                {2, 1},
                                                {2, 0},
                                                HintDirection::Down},
                                           Case{"pattern5_two_above_mover_right",
                                                {"0 1 2", "0 3 4", "5 0 1"},
                                                CombineType::LShape,
                                                {0, 2},
                                                {1, 2},
                                                HintDirection::Left},
                                           Case{"pattern8_two_below_mover_left",
                                                {"2 1 3", "0 4 5", "1 0 2", "3 0 4"},
                                                CombineType::LShape,
                                                {1, 1},
                                                {0, 1},
                                                HintDirection::Right},
                                           Case{"pattern9_gap_in_row",
                                                {"0 1 0 0 2"},
                                                CombineType::LShape,
                                                {1, 0},
                                                {0, 0},
                                                HintDirection::Right},
                                           Case{"pattern12_mover_in_last_row",
                                                {"1 0 2", "3 0 4", "5 1 2", "1 0 3"},
                                                CombineType::LShape,
                                                {1, 2},
                                                {1, 3},
                                                HintDirection::Up},
                                           Case{"vshape_above_below_left_mover_left",
                                                {"1 0 2", "0 3 4", "5 0 1"},
                                                CombineType::VShape,
                                                {1, 1},
                                                {0, 1},
                                                HintDirection::Right},
                                           Case{"vshape_left_right_above_mover_down",
                                                {"1 0 2", "0 3 0", "4 5 1"},
                                                CombineType::VShape,
                                                {1, 1},
                                                {1, 0},
                                                HintDirection::Down},
                                           Case{"vshape_left_right_below_mover_up",
                                                {"1 2 3", "0 4 0", "5 0 1"},
                                                CombineType::VShape,
                                                {1, 1},
                                                {1, 2},
                                                HintDirection::Up},
                                           Case{"vshape_all_four_neighbours_mover_left",
                                                {"1 0 2", "0 3 0", "4 0 5"},
                                                CombineType::VShape,
                                                {1, 1},
                                                {0, 1},
                                                HintDirection::Right}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.name);
                         });

TEST(HintSearchTest, WireRules) {
  // The mover stands in a wire: not offered.
  EXPECT_FALSE(FindHintMove(Parse({"0 0 1 2", "3 4 w0 5", "1 2 3 4"}), 6).has_value());
  // The target is a wired cell: not offered.
  EXPECT_FALSE(FindHintMove(Parse({"0 0 w1 2", "3 4 0 5", "1 2 3 4"}), 6).has_value());
  // A wired piece may be one of the two already in line.
  const auto m = FindHintMove(Parse({"w0 0 1 2", "3 4 0 5", "1 2 3 4"}), 6);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->mover, (CellPos{2, 1}));
  // The three-neighbour pattern: a wired mover or target is refused as well.
  EXPECT_FALSE(FindHintMove(Parse({"1 0 2", "w0 3 4", "5 0 1"}), 6).has_value());
  EXPECT_FALSE(FindHintMove(Parse({"1 0 2", "0 w3 4", "5 0 1"}), 6).has_value());
}

TEST(HintSearchTest, NoMoveBoards) {
  // A checkerboard-like pattern of four colours with no possible line.
  EXPECT_FALSE(FindHintMove(Parse({"0 1 2 3", "2 3 0 1", "0 1 2 3", "2 3 0 1"}), 4).has_value());
  // Colour bombs and ingredients match nothing: a bomb beside pieces is no move for the search.
  HintBoard b = Parse({"0 1 2 3", "2 3 0 1", "0 1 2 3", "2 3 0 1"});
  b.colors[static_cast<std::size_t>(b.Index(1, 1))] = kBombColor;
  b.colors[static_cast<std::size_t>(b.Index(2, 2))] = kIngredientColor;
  EXPECT_FALSE(FindHintMove(b, 6).has_value());
  // The target must be able to hold a piece: nothing moves into a solid block or a hole.
  EXPECT_FALSE(FindHintMove(Parse({"0 0 # 2", "3 4 0 5"}), 6).has_value());
  EXPECT_FALSE(FindHintMove(Parse({"0 0 x 2", "3 4 0 5"}), 6).has_value());
  // An empty target cell is skipped.
  EXPECT_FALSE(FindHintMove(Parse({"0 0 . 2", "3 4 0 5"}), 6).has_value());
}

TEST(HintSearchTest, ColourOrderDecidesFirstFind) {
  // Both colour 1 and colour 0 have a move; colour 0 is searched first.
  const auto m = FindHintMove(Parse({"1 1 2 0 0 3", "4 5 1 2 3 0"}), 6);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->color, 0);
}

}  // namespace

}  // namespace prismdrop
