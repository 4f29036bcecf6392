// The report line of prismdrop-level and the playability checks of shipped levels.
#include "level/level_report.h"

#include <gtest/gtest.h>

#include "level/level_checks.h"
#include "level/level_file.h"

namespace prismdrop {

namespace {

// The whole line is compared as text, so a moved field, a renamed enum string or added whitespace
// fails the test.
TEST(LevelReport, PrintsTheFieldsInOrderWithEnumNames) {
  LevelDefinition def;
  ASSERT_TRUE(ParseLevelText("MODE 1\nSIZE 3/2\nLIMIT 0/25\nCOLOR LIMIT 5\nSTARS 1000/2000/3000\n"
                             "COLLECT COUNT 20\nCOLLECT ITEMS 2\n11 21 50\n00 13 17\n",
                             def)
                  .ok);
  // COLLECT COUNT and COLLECT ITEMS each give one value here, so the second slots keep their
  // defaults and print as 0 and "None". LIMIT 0/25 splits into the type MOVES and the number 25.
  EXPECT_EQ(
      LevelReportLine("a.txt", def),
      R"({"file":"a.txt","ok":true,"target":"COLLECT","maxCols":3,"maxRows":2,)"
      R"("limitType":"MOVES","Limit":25,"colorLimit":5,"star1":1000,"star2":2000,"star3":3000,)"
      R"("ingrCountTarget":[20,0],"collectItems":["Item2","None"],"ingrTarget":["None","None"],)"
      R"("targetBlocks":3,"cells":["11 21 50","00 13 17"]})");
  EXPECT_EQ(LevelErrorLine("b.txt", 7, "MODE: 'x' is not a whole number"),
            R"({"file":"b.txt","ok":false,"line":7,"error":"MODE: 'x' is not a whole number"})");
}

TEST(LevelChecks, FindsUnplayableLevels) {
  // Returns every problem followed by "|", so an empty string means the level passed. A failed
  // parse is recorded with EXPECT because ASSERT cannot be used in a lambda that returns a value.
  // The picture lookup knows every name except "nope".
  const auto check = [](const std::string& text, const std::vector<TargetRecord>& targets) {
    LevelDefinition def;
    const auto parse = ParseLevelText(text, def);
    EXPECT_TRUE(parse.ok) << parse.error;
    std::string all;
    for (const auto& p :
         CheckLevel(def, parse, targets, [](std::string_view n) { return n != "nope"; }))
      all += p + "|";
    return all;
  };
  // The smallest boards on which a line can form: two rows of three.
  const std::string good =
      "MODE 3\nSIZE 3/2\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\n21 50 11\n11 11 11\n";
  // The goal's count of 3 equals the layers on the good board, so this pair is the clean baseline.
  // The checks below change either the goal or the level text and look for the matching message.
  const TargetRecord blocks{Target::BLOCKS, "block", 0, 3, 0};
  EXPECT_EQ(check(good, {blocks}), "");
  EXPECT_NE(check(good, {}).find("no goal"), std::string::npos);
  EXPECT_NE(
      check(good, {{Target::BLOCKS, "block", 0, 2, 0}}).find("asks for 2 layers, the board has 3"),
      std::string::npos);
  EXPECT_NE(check(good, {{Target::BLOCKS, "nope", 0, 3, 0}}).find("no picture named 'nope'"),
            std::string::npos);
  // Searching for a part of the text lets other problems be reported beside the expected one, as
  // this board is also too small for a line.
  EXPECT_NE(check("MODE 3\nSIZE 2/1\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\n00 14\n", {blocks})
                .find("no open cell"),
            std::string::npos);
  // Several values are bad at once, among them the colour limit and the falling star thresholds,
  // so only the presence of some problem is checked.
  EXPECT_NE(check("MODE 3\nSIZE 2/2\nLIMIT 0/5\nCOLOR LIMIT 9\nSTARS 3/2/1\n21 50\n", {blocks}),
            "");
  // A colour limit of 4 puts colours 0 to 3 in play, so a goal for colour 4 is the first one out
  // of range.
  EXPECT_NE(check("MODE 1\nSIZE 1/1\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\nCOLLECT ITEMS 1\n11\n",
                  {{Target::COLLECT, "item", 4, 5, 0}})
                .find("colour 4 is not in play"),
            std::string::npos);
}

// One problem per case: each level differs from a playable 3x2 moves level in one respect.
TEST(LevelChecks, RefusesLevelsThatCanNeverBePlayedOut) {
  // The strings are pasted unchanged into the level text, so rows needs a line break after each
  // row. The name only labels failure messages.
  struct Case {
    const char* name;
    std::string size, limit, colours, rows;
    std::string problem;  // a part of the one problem expected; empty: the level is fine
  };
  const std::string line = "no line of three can ever form";
  // Neighbouring cases mark where a rule flips. Three cells in a single row fail because a swap
  // inside them only reorders the same pieces, while a fourth cell can supply the missing one.
  // Likewise 9999 moves and 3600 seconds pass, and one more of either is refused.
  const Case cases[] = {
      {"playable", "3/2", "0/20", "5", "11 11 11\n11 11 11\n", ""},
      {"one_cell", "1/1", "0/20", "5", "11\n", line},
      {"two_by_two", "2/2", "0/20", "5", "11 11\n11 11\n", line},
      {"one_row_of_three", "3/1", "0/20", "5", "11 11 11\n", line},
      {"one_row_of_four", "4/1", "0/20", "5", "11 11 11 11\n", ""},
      {"all_wire", "3/3", "0/20", "5", "13 13 13\n13 13 13\n13 13 13\n", line},
      {"wire_but_one_free_pair", "3/3", "0/20", "5", "13 13 13\n13 13 13\n11 11 13\n", ""},
      {"holes_split_every_row_and_column", "5/5", "0/20", "5",
       "11 11 00 11 11\n11 11 00 11 11\n00 00 00 00 00\n11 11 00 11 11\n11 11 00 11 11\n", line},
      {"indestructible_blocks_split_the_lines", "3/3", "0/20", "5",
       "11 16 11\n16 11 16\n11 16 11\n", line},
      {"two_colours", "3/2", "0/20", "2", "11 11 11\n11 11 11\n",
       "COLOR LIMIT 2 is outside 3 to 6"},
      {"most_moves", "3/2", "0/9999", "5", "11 11 11\n11 11 11\n", ""},
      {"too_many_moves", "3/2", "0/10000", "5", "11 11 11\n11 11 11\n",
       "LIMIT 10000 moves is more than 9999"},
      {"an_hour", "3/2", "1/3600", "5", "11 11 11\n11 11 11\n", ""},
      {"more_than_an_hour", "3/2", "1/3601", "5", "11 11 11\n11 11 11\n",
       "LIMIT 3601 seconds is more than 3600"},
  };
  // One score goal serves all cases and fits the MODE 0 of the level text, so it adds no problem
  // of its own.
  const TargetRecord score{Target::SCORE, "icons/target_score", 0, 10, 0};
  for (const Case& c : cases) {
    LevelDefinition def;
    const auto parse =
        ParseLevelText("MODE 0\nSIZE " + c.size + "\nLIMIT " + c.limit + "\nCOLOR LIMIT " +
                           c.colours + "\nSTARS 10/20/30\n" + c.rows,
                       def);
    // Even the refused levels must parse: the limits under test belong to CheckLevel, not to the
    // parser.
    ASSERT_TRUE(parse.ok) << c.name << ": " << parse.error;
    const auto problems = CheckLevel(def, parse, {score}, {});
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << c.name << ": " << JoinProblems(problems);
    } else {
      // Exactly one problem is required, which shows that a fault does not set off unrelated
      // messages. ASSERT also stops the test before problems[0] is read from an empty list.
      ASSERT_EQ(problems.size(), 1u) << c.name << ": " << JoinProblems(problems);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.name << ": " << problems[0];
    }
  }
}

TEST(LevelChecks, GoalCountsStayFarFromOverflow) {
  LevelDefinition def;
  const auto parse = ParseLevelText(
      "MODE 0\nSIZE 3/2\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\n11 11 11\n11 11 11\n", def);
  ASSERT_TRUE(parse.ok);
  // The level is parsed once and captured by reference, so the goal count is the only thing that
  // varies between calls.
  const auto check = [&](int count) {
    return JoinProblems(CheckLevel(def, parse, {{Target::SCORE, "s", 0, count, 0}}, {}));
  };
  EXPECT_EQ(check(1000000), "");
  EXPECT_NE(check(1000001).find("targetCount 1000001 is more than 1000000"), std::string::npos);
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
  // negating it would not give an int constant.
  EXPECT_NE(check(-2147483647 - 1).find("targetCount is negative"), std::string::npos);
  // Star thresholds and the file's goal counts are bounded the same way.
  LevelDefinition rich;
  // The third star and the second count are each one above their maximum, and the first count is
  // one below zero.
  const auto richParse = ParseLevelText(
      "MODE 0\nSIZE 3/2\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/10000001\nCOLLECT COUNT -1/1000001\n"
      "11 11 11\n11 11 11\n",
      rich);
  ASSERT_TRUE(richParse.ok);
  // Comparing the full text fixes the order of the problems and the "; " between them.
  // CheckLevelFile takes no goals, so the absence of any is not reported here.
  EXPECT_EQ(JoinProblems(CheckLevelFile(rich, richParse)),
            "STARS 10000001 is more than 10000000; COLLECT COUNT -1 is outside 0 to 1000000; "
            "COLLECT COUNT 1000001 is outside 0 to 1000000");
  // A parse error is the one problem, with its line.
  LevelDefinition broken;
  // The goal list is empty too, yet no missing goal is reported: a failed parse keeps the other
  // checks from adding messages about a half-read level.
  EXPECT_EQ(JoinProblems(CheckLevel(broken, ParseLevelText("MODE x\n", broken), {}, {})),
            "line 1: MODE: 'x' is not a whole number");
}

TEST(LevelChecks, ListsLevelFilesAndReportsNumbersTooLarge) {
  // Only plain digits that fit in an int give a number. 2147483647 is the largest, a longer value
  // yields nullopt instead of wrapping round, and a sign or an empty string is refused.
  EXPECT_EQ(LevelNumberFromDigits("12"), 12);
  EXPECT_EQ(LevelNumberFromDigits("2147483647"), 2147483647);
  EXPECT_EQ(LevelNumberFromDigits("99999999999"), std::nullopt);
  EXPECT_EQ(LevelNumberFromDigits("-1"), std::nullopt);
  EXPECT_EQ(LevelNumberFromDigits(""), std::nullopt);
  EXPECT_EQ(LevelNumberFromDigits("+3"), std::nullopt);

  // Numbers come back in numeric order, 3 before 12, although "12.txt" sorts first as text. Names
  // that are not digits plus ".txt" are skipped silently, while a numeric name too large for an
  // int is listed in badNames.
  const LevelFolder folder =
      ListLevelFiles({"12.txt", "3.txt", "99999999999.txt", "a.txt", "4.md", "README.md"});
  EXPECT_EQ(folder.numbers, (std::vector<int>{3, 12}));
  ASSERT_EQ(folder.badNames.size(), 1u);
  EXPECT_EQ(folder.badNames[0], "99999999999.txt");
}

}  // namespace

}  // namespace prismdrop
