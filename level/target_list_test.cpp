// Target list format: goals in order, and the errors of malformed lists.
#include "level/target_list.h"

#include <gtest/gtest.h>

namespace prismdrop {

namespace {

// Checks the target list parser from both sides: a good list keeps its order and defaults, and
// each bad one is refused with a message naming the fault. The refusals run from a table and
// compare only part of the message, so the wording around that part may change.
TEST(TargetList, ReadsGoalsInOrder) {
  const auto r = ParseTargetList(R"({"targets":[
      {"type":"COLLECT","icon":"item_1","color":1,"targetCount":20},
      {"type":"INGREDIENT","icon":"ingredient_1","targetCount":2},
      {"type":"SCORE","icon":"score","targetCount":3000}]})");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.targets.size(), 3u);
  // Whole records are compared, so the final 0 also checks that an omitted countCollected keeps
  // its default.
  EXPECT_EQ(r.targets[0], (TargetRecord{Target::COLLECT, "item_1", 1, 20, 0}));
  EXPECT_EQ(r.targets[1], (TargetRecord{Target::INGREDIENT, "ingredient_1", 0, 2, 0}));
  EXPECT_EQ(r.targets[2].type, Target::SCORE);
}

TEST(TargetList, RefusesMalformedLists) {
  struct Case {
    const char* json;
    const char* errorPart;
  };
  // The "colour" case puts a valid goal first, which shows that the number in the message counts
  // goals from 1. The "5" case shows that a number in quotes is not converted.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "\"targets\" list"},
      {R"({"targets":[{"icon":"a"}]})", "goal 1: has no \"type\""},
      {R"({"targets":[{"type":"BLOCKS"}]})", "goal 1: has no \"icon\""},
      {R"({"targets":[{"type":"WIN","icon":"a"}]})", "\"type\" must be"},
      {R"({"targets":[{"type":"SCORE","icon":"a"},{"type":"SCORE","icon":"a","colour":1}]})",
       "goal 2: unknown field \"colour\""},
      {R"({"targets":[{"type":"COLLECT","icon":"a","color":-1}]})",
       "\"color\" must be a whole number"},
      {R"({"targets":[{"type":"COLLECT","icon":"a","targetCount":"5"}]})", "\"targetCount\""},
      {R"({"targets":[{"type":"COLLECT","icon":""}]})", "\"icon\" must be a picture name"},
  };
  for (const Case& c : cases) {
    const auto r = ParseTargetList(c.json);
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the printed text
    // tells which one failed.
    EXPECT_FALSE(r.ok) << c.json;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.json << " gave: " << r.error;
  }
}

}  // namespace

}  // namespace prismdrop
