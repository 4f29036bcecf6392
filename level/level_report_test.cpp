// The report line of prismdrop-level and the playability checks of shipped levels.
#include "level/level_report.h"

#include <gtest/gtest.h>

#include "level/level_checks.h"
#include "level/level_file.h"

namespace {

TEST(LevelReport, PrintsTheFieldsInOrderWithEnumNames) {
  LevelDefinition def;
  ASSERT_TRUE(ParseLevelText("MODE 1\nSIZE 3/2\nLIMIT 0/25\nCOLOR LIMIT 5\nSTARS 1000/2000/3000\n"
                             "COLLECT COUNT 20\nCOLLECT ITEMS 2\n11 21 50\n00 13 17\n",
                             def)
                  .ok);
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
  const std::string good = "MODE 3\nSIZE 2/1\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\n21 50\n";
  const TargetRecord blocks{Target::BLOCKS, "block", 0, 3, 0};
  EXPECT_EQ(check(good, {blocks}), "");
  EXPECT_NE(check(good, {}).find("no goal"), std::string::npos);
  EXPECT_NE(
      check(good, {{Target::BLOCKS, "block", 0, 2, 0}}).find("asks for 2 layers, the board has 3"),
      std::string::npos);
  EXPECT_NE(check(good, {{Target::BLOCKS, "nope", 0, 3, 0}}).find("no picture named 'nope'"),
            std::string::npos);
  EXPECT_NE(check("MODE 3\nSIZE 2/1\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\n00 14\n", {blocks})
                .find("no open cell"),
            std::string::npos);
  EXPECT_NE(check("MODE 3\nSIZE 2/2\nLIMIT 0/5\nCOLOR LIMIT 9\nSTARS 3/2/1\n21 50\n", {blocks}),
            "");
  EXPECT_NE(check("MODE 1\nSIZE 1/1\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1/2/3\nCOLLECT ITEMS 1\n11\n",
                  {{Target::COLLECT, "item", 4, 5, 0}})
                .find("colour 4 is not in play"),
            std::string::npos);
}

}  // namespace
