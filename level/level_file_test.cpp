// Level file parser: keys, board rows, carry-over between levels, and every error kind.
#include "level/level_file.h"

#include <gtest/gtest.h>

namespace prismdrop {

namespace {

// Each copy ends in a line feed, so the result can be appended directly to a text whose last key
// line is closed.
std::string NineRows(const std::string& row) {
  std::string out;
  for (int i = 0; i < 9; ++i) out += row + "\n";
  return out;
}

// Nine cells, matching the 9-column boards below; digit 1 is EMPTY for both block and obstacle.
const std::string kRow = "11 11 11 11 11 11 11 11 11";

// The order is free with two exceptions the text respects: MODE stands before COLLECT ITEMS, whose
// numbers it gives a meaning, and SIZE stands before the rows, which need its table.
TEST(LevelFile, ReadsEveryKeyInAnyOrder) {
  const std::string text =
      "STARS 1000/2000/3000\n"
      "LIMIT 0/25\n"
      "MODE 1\n"
      "COLOR LIMIT 5\n"
      "SIZE 9/9\n"
      "COLLECT COUNT 20/0\n"
      "COLLECT ITEMS 2/0\n" +
      NineRows(kRow);
  LevelDefinition def;
  const auto r = ParseLevelText(text, def);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(def.target, Target::COLLECT);
  EXPECT_EQ(def.limitType, LIMIT::MOVES);
  EXPECT_EQ(def.Limit, 25);
  EXPECT_EQ(def.colorLimit, 5);
  EXPECT_EQ(def.star1, 1000);
  EXPECT_EQ(def.star2, 2000);
  EXPECT_EQ(def.star3, 3000);
  EXPECT_EQ(def.ingrCountTarget, (std::array<int, 2>{20, 0}));
  EXPECT_EQ(def.collectItems[0], CollectItems::Item2);
  // Number 0 is a valid entry that stands for no piece, so "2/0" fills one slot and leaves the
  // second at None.
  EXPECT_EQ(def.collectItems[1], CollectItems::None);
  EXPECT_EQ(r.boardRows, 9);
  EXPECT_TRUE(r.sawSize);
}

TEST(LevelFile, CellCodesGiveBlockAndObstacleDigits) {
  LevelDefinition def;
  const auto r = ParseLevelText("SIZE 4/2\n00 21 13 17\n5x0 134 61 34\n", def);
  // 5x0 is a bad token: the second row stops the parse, the first row stays.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 3);
  EXPECT_EQ(def.levelSquaresFile[0], (SquareBlocks{SquareTypes::NONE, SquareTypes::NONE}));
  EXPECT_EQ(def.levelSquaresFile[1], (SquareBlocks{SquareTypes::BLOCK, SquareTypes::EMPTY}));
  EXPECT_EQ(def.levelSquaresFile[2], (SquareBlocks{SquareTypes::EMPTY, SquareTypes::WIREBLOCK}));
  EXPECT_EQ(def.levelSquaresFile[3], (SquareBlocks{SquareTypes::EMPTY, SquareTypes::THRIVING}));

  LevelDefinition def2;
  ASSERT_TRUE(ParseLevelText("SIZE 4/1\n134 50 61 34\n", def2).ok);
  // A third character is ignored.
  EXPECT_EQ(def2.levelSquaresFile[0], (SquareBlocks{SquareTypes::EMPTY, SquareTypes::WIREBLOCK}));
  EXPECT_EQ(def2.levelSquaresFile[1], (SquareBlocks{SquareTypes::DOUBLEBLOCK, SquareTypes::NONE}));
}

// Three rows of 9 fill cells 0 to 26. The other 54 keep the default that SIZE gave them, which is
// EMPTY with no obstacle rather than NONE.
TEST(LevelFile, MissingRowsStayEmptyCells) {
  LevelDefinition def;
  const auto r =
      ParseLevelText("SIZE 9/9\n00 00 00 00 00 00 00 00 00\n" + kRow + "\n" + kRow + "\n", def);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.boardRows, 3);
  // Stops the test on a wrong size, because the loop below indexes up to cell 80.
  ASSERT_EQ(def.levelSquaresFile.size(), 81u);
  EXPECT_EQ(def.levelSquaresFile[0].block, SquareTypes::NONE);
  for (std::size_t i = 27; i < 81; ++i)
    EXPECT_EQ(def.levelSquaresFile[i], (SquareBlocks{SquareTypes::EMPTY, SquareTypes::NONE}));
}

// The row holds 2 cells, so the third token lands at index 2, the first cell of the second row. It
// is no error while the 4-cell table has room.
TEST(LevelFile, SurplusTokensContinueIntoTheNextRow) {
  LevelDefinition def;
  ASSERT_TRUE(ParseLevelText("SIZE 2/2\n21 21 00\n", def).ok);
  EXPECT_EQ(def.levelSquaresFile[2].block, SquareTypes::NONE);
}

// The blank moves the key away from the first character, so the line goes to BoardRow and 'M'
// fails as a digit. The goal kind keeps its default, SCORE.
TEST(LevelFile, LeadingBlankMakesABoardRowNotAKey) {
  LevelDefinition def;
  const auto r = ParseLevelText("SIZE 2/2\n MODE 1\n", def);
  EXPECT_FALSE(r.ok);  // "MODE" and "1" are read as cell tokens
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(def.target, Target::SCORE);
}

// Shows that the same key fills different slots depending on the mode read before it.
TEST(LevelFile, LimitKindsAndCollectItemsByMode) {
  // The last two fields are the expected first slots of collectItems and ingrTarget.
  struct Case {
    std::string text;
    LIMIT limitType;
    int limit;
    CollectItems collect0;
    Ingredients ingr0;
  };
  // Cases without a LIMIT line expect MOVES and 30, the defaults of a new LevelDefinition. In mode
  // 3 the numbers 9/9 pass although they fit neither kind, because that mode does not use them.
  const Case cases[] = {
      {"LIMIT 1/60\n", LIMIT::TIME, 60, CollectItems::None, Ingredients::None},
      {"LIMIT 0/25\n", LIMIT::MOVES, 25, CollectItems::None, Ingredients::None},
      {"MODE 0\nCOLLECT ITEMS 1/2\n", LIMIT::MOVES, 30, CollectItems::None, Ingredients::None},
      {"MODE 1\nCOLLECT ITEMS 3\n", LIMIT::MOVES, 30, CollectItems::Item3, Ingredients::None},
      {"MODE 2\nCOLLECT ITEMS 2/1\n", LIMIT::MOVES, 30, CollectItems::None,
       Ingredients::Ingredient2},
      {"MODE 3\nCOLLECT ITEMS 9/9\n", LIMIT::MOVES, 30, CollectItems::None, Ingredients::None},
  };
  for (const Case& c : cases) {
    // A new definition for each case keeps the carry-over between parses out of the results.
    LevelDefinition def;
    const auto r = ParseLevelText(c.text, def);
    ASSERT_TRUE(r.ok) << c.text << r.error;
    EXPECT_EQ(def.limitType, c.limitType) << c.text;
    EXPECT_EQ(def.Limit, c.limit) << c.text;
    EXPECT_EQ(def.collectItems[0], c.collect0) << c.text;
    EXPECT_EQ(def.ingrTarget[0], c.ingr0) << c.text;
  }
}

// The carriage return is cut from the line, and trimming removes the blanks around "3" and "2" and
// after the mode. The empty third line must not count as a board row, or the last row would run
// past the 3x2 table.
TEST(LevelFile, WindowsLineEndsAndBlankValuesAreHarmless) {
  LevelDefinition def;
  const auto r = ParseLevelText("MODE 3 \r\nSIZE  3 / 2 \r\n\r\n21 50 11 \r\n11 11 11\r\n", def);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(def.target, Target::BLOCKS);
  EXPECT_EQ(def.maxCols, 3);
  EXPECT_EQ(def.maxRows, 2);
  // Cell 21 counts 1, cell 50 counts 2 and the cells 11 count nothing, which makes 3.
  EXPECT_EQ(CountTargetBlocks(def.levelSquaresFile), 3);
}

TEST(LevelFile, AByteOrderMarkIsSkipped) {
  LevelDefinition def;
  const auto r = ParseLevelText("\xEF\xBB\xBFMODE 3\nSIZE 2/1\n11 21\n", def);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(def.target, Target::BLOCKS);
  // Only at the very start: elsewhere the mark is no key and no cell.
  LevelDefinition def2;
  EXPECT_FALSE(ParseLevelText("MODE 3\n\xEF\xBB\xBFSIZE 2/1\n", def2).ok);
}

// Uses one definition for two parses, the way consecutive levels share it. What the second text
// does not mention must survive both the reset and the parse.
TEST(LevelFile, FieldsCarryOverFromThePreviousLevel) {
  LevelDefinition def;
  ASSERT_TRUE(
      ParseLevelText("MODE 1\nSIZE 3/3\nLIMIT 1/90\nCOLOR LIMIT 4\nSTARS 1/2/3\n21 21 21\n", def)
          .ok);
  ResetGoalSlots(def);
  // The next file sets only the mode and the first row; everything else is kept.
  ASSERT_TRUE(ParseLevelText("MODE 0\n11 11 11\n", def).ok);
  EXPECT_EQ(def.target, Target::SCORE);
  EXPECT_EQ(def.limitType, LIMIT::TIME);
  EXPECT_EQ(def.Limit, 90);
  EXPECT_EQ(def.colorLimit, 4);
  EXPECT_EQ(def.star3, 3);
  EXPECT_EQ(def.maxCols, 3);
  // Rows overwrite the kept table from its first row.
  EXPECT_EQ(CountTargetBlocks(def.levelSquaresFile), 0);
}

// Without a COLOR LIMIT line the default of the definition shows through.
TEST(LevelFile, ColourCountOfAFreshEngineIsZero) {
  LevelDefinition def;
  ASSERT_TRUE(ParseLevelText("MODE 0\nSIZE 3/3\n", def).ok);
  EXPECT_EQ(def.colorLimit, 0);
}

// SIZE appears twice to show that the hook runs for each such line, not once per file. The table
// ends up as the last size asks, 4 by 4 or 16 cells.
TEST(LevelFile, HooksRunForSizeAndStars) {
  LevelDefinition def;
  int sizes = 0, stars = 0;
  // The hooks are given in the order of the struct's fields, onSize and then onStars.
  LevelParseHooks hooks{[&] { ++sizes; }, [&] { ++stars; }};
  ASSERT_TRUE(ParseLevelText("SIZE 5/5\nSTARS 1/2/3\nSIZE 4/4\n", def, hooks).ok);
  EXPECT_EQ(sizes, 2);
  EXPECT_EQ(stars, 1);
  EXPECT_EQ(def.levelSquaresFile.size(), 16u);
}

// Each text has its fault on a known line, and the case checks that line number together with a
// part of the message.
TEST(LevelFile, ErrorsNameTheLineAndStopThere) {
  struct Case {
    std::string text;
    int line;
    std::string errorPart;
  };
  // Some faults are less obvious: "MODE 1/2" fails because a single number is not split at
  // slashes, "LIMIT 0/" because the empty piece is dropped and one number remains, and 99999999999
  // because it does not fit an int.
  const Case cases[] = {
      {"MODE x\n", 1, "MODE: 'x' is not a whole number"},
      {"MODE 1/2\n", 1, "is not a whole number"},
      {"MODE 0\nSIZE 9\n", 2, "SIZE needs 2 numbers, found 1"},
      {"LIMIT 0/\n", 1, "LIMIT needs 2 numbers"},
      {"STARS 1/2\n", 1, "STARS needs 3 numbers"},
      {"COLLECT COUNT \n", 1, "COLLECT COUNT needs 1 number"},
      {"COLLECT COUNT 1/2/3\n", 1, "at most 2 numbers, found 3"},
      {"MODE 1\nCOLLECT ITEMS 1/2/3\n", 2, "at most 2 numbers"},
      {"COLOR LIMIT five\n", 1, "COLOR LIMIT: 'five' is not a whole number"},
      {"SIZE 2/1\n11 1\n", 2, "cell '1' is shorter than two characters"},
      {"SIZE 2/1\n11 a1\n", 2, "cell 'a1': 'a' is not a digit"},
      {"SIZE 2/1\n11 19\n", 2, "'9' is not a cell kind"},
      {"SIZE 2/1\n11 11 11\n", 2, "more cells than the 2x1 board holds"},
      {"SIZE 2/2\n11 11\n1\n", 3, "shorter than two"},
      {"SIZE 21/9\n", 1, "1 to 20 columns and rows"},
      {"SIZE 9/0\n", 1, "1 to 20 columns and rows"},
      {"MODE 4\n", 1, "MODE 4 is not a goal kind"},
      {"LIMIT 2/10\n", 1, "LIMIT kind 2"},
      {"MODE 1\nCOLLECT ITEMS 7\n", 2, "not a piece kind"},
      {"MODE 2\nCOLLECT ITEMS 3\n", 2, "not an ingredient"},
      {"COLOR LIMIT -1\n", 1, "negative"},
      {"LIMIT 0/99999999999\n", 1, "not a whole number"},
  };
  for (const Case& c : cases) {
    LevelDefinition def;
    const auto r = ParseLevelText(c.text, def);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    // Searching for a part lets the rest of the wording change; the full message is printed when
    // the part is missing.
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.text << " gave: " << r.error;
  }
}

// The bad STARS line is the third of four. Mode and limit from before it stay, and the colour
// limit after it is not reached.
TEST(LevelFile, EarlierLinesKeepTheirEffectAfterAnError) {
  LevelDefinition def;
  const auto r = ParseLevelText("MODE 2\nLIMIT 1/45\nSTARS a/b/c\nCOLOR LIMIT 6\n", def);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(def.target, Target::INGREDIENT);
  EXPECT_EQ(def.Limit, 45);
  EXPECT_EQ(def.colorLimit, 0);  // after the error nothing is read
}

// The size is refused before the dimensions or the table are written, so the 5 by 5 board with its
// 25 cells remains.
TEST(LevelFile, ATooLargeSizeKeepsThePreviousTable) {
  LevelDefinition def;
  ASSERT_TRUE(ParseLevelText("SIZE 5/5\n", def).ok);
  EXPECT_FALSE(ParseLevelText("SIZE 40/40\n", def).ok);
  EXPECT_EQ(def.maxCols, 5);
  EXPECT_EQ(def.levelSquaresFile.size(), 25u);
}

// The sum is 1 for 21, 2 for 50, 2 for 53 and 0 for 11. The obstacle digit 3 in 53 does not change
// the count.
TEST(LevelFile, TargetBlocksCountDoubleBlocksTwice) {
  LevelDefinition def;
  ASSERT_TRUE(ParseLevelText("SIZE 4/1\n21 50 53 11\n", def).ok);
  EXPECT_EQ(CountTargetBlocks(def.levelSquaresFile), 5);
}

}  // namespace

}  // namespace prismdrop
