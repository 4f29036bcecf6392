// Reading script lines: the commands and their arguments, and the reasons for malformed lines.
#include "app/script/script_lines.h"

#include "app/script/script_targets.h"

#include <gtest/gtest.h>

namespace prismdrop::script {
namespace {

TEST(ScriptLines, ReadsCommandsAndTheirValues) {
  std::string error;
  // The value must lose both the comment and the trailing 5, which becomes the time.
  const auto until = ParseScriptLine("until /panels [\"MenuPlay\"] 5  # the popup", 7, &error);
  ASSERT_TRUE(until) << error;
  EXPECT_EQ(until->number, 7);
  EXPECT_EQ(until->value, "[\"MenuPlay\"]");
  EXPECT_FLOAT_EQ(until->seconds, 5.f);
  // With only two arguments the last word stays the value and the time falls back to 30 s.
  const auto untilDefault = ParseScriptLine("until /status Playing", 1, &error);
  ASSERT_TRUE(untilDefault) << error;
  EXPECT_EQ(untilDefault->value, "Playing");
  EXPECT_FLOAT_EQ(untilDefault->seconds, 30.f);
  // The value keeps its quotes and inner spaces because it is cut from the text, not rebuilt from
  // the words.
  const auto expect = ParseScriptLine("expect /message \"Level 41 is No#1\" # note", 2, &error);
  ASSERT_TRUE(expect) << error;
  EXPECT_EQ(expect->value, "\"Level 41 is No#1\"") << "a # inside a word starts no comment";
  const auto swap = ParseScriptLine("swap 3 4 left", 3, &error);
  ASSERT_TRUE(swap) << error;
  EXPECT_EQ(swap->count, 3) << "the row";
  const auto level = ParseScriptLine("tap level 12", 4, &error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->count, 12);
  const auto cell = ParseScriptLine("tap cell 2 5", 4, &error);
  ASSERT_TRUE(cell) << error;
  EXPECT_EQ(cell->count, 2) << "the row";
  const auto hold = ParseScriptLine("hold Boost2 0.8", 4, &error);
  ASSERT_TRUE(hold) << error;
  EXPECT_FLOAT_EQ(hold->seconds, 0.8f);
  // An empty result alone does not tell a comment from a malformed line; the empty `error` does,
  // and it also shows that no call above wrote to it.
  EXPECT_FALSE(ParseScriptLine("   # only a comment", 5, &error));
  EXPECT_TRUE(error.empty());
}

TEST(ScriptLines, NamesTheLineAndTheFaultOfAMalformedLine) {
  // Each reason is a fragment that must occur in the message, so the wording around it can change
  // freely.
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"jump 3", "unknown command \"jump\""},
      {"tap", "tap needs"},
      {"tap level zero", "tap level needs a level number"},
      {"tap cell one 2", "tap cell needs whole numbers"},
      {"hold Boost2", "hold needs a NAME and a number of seconds"},
      {"hold Boost2 long", "hold needs a NAME and a number of seconds"},
      {"swap 1 2 sideways", "\"sideways\" is not left, right, up or down"},
      {"swap a 2 left", "whole numbers"},
      {"key hyper", "\"hyper\" is not a key the game reads"},
      {"frames 0", "at least 1"},
      {"wait soon", "wait needs a number of seconds"},
      {"expect score 3", "\"score\" is not a path"},
      {"expect /score", "needs a path and a value"},
      {"server reboot", "server needs stop or start"},
      {"print now", "print takes no arguments"},
      {"screenshot", "screenshot needs one FILE"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScriptLine(c.line, 9, &error)) << c.line;
    EXPECT_NE(error.find("line 9: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
  }
}

TEST(ScriptLines, AWholeScriptStopsAtItsFirstMalformedLine) {
  std::vector<ScriptLine> lines;
  std::string error;
  EXPECT_TRUE(ParseScript("wait 1\n\n# note\nprint\n", &lines, &error)) << error;
  // Four lines give two commands: the blank one and the note yield neither a command nor an error.
  EXPECT_EQ(lines.size(), 2u);
  // ParseScript appends, so the two commands of the first script would otherwise remain.
  lines.clear();
  // `fly` stands on the third line; reading ends there, and the valid `print` after it does not
  // change the result.
  EXPECT_FALSE(ParseScript("wait 1\nkey back\nfly\nprint\n", &lines, &error));
  EXPECT_NE(error.find("line 3: "), std::string::npos) << error;
}

TEST(ScriptTargets, ANameIsTheObjectsNameWithSomeOfItsAncestorsInOrder) {
  const std::string play = "CanvasGlobal/MenuPlay/Image/Play";
  // The last part has to be the object's own name, while ancestors may be left out: MenuPlay/Play
  // skips Image.
  for (const char* name : {"Play", "Image/Play", "MenuPlay/Play", "CanvasGlobal/MenuPlay/Play",
                           "CanvasGlobal/MenuPlay/Image/Play"})
    EXPECT_TRUE(PathMatches(play, name)) << name;
  // Refused here are a partial name, an ancestor in place of the object, parts in the wrong order,
  // an ancestor that is not in the path, an empty name and a name longer than the path.
  for (const char* name : {"Pla", "MenuPlay", "Play/Image", "MenuPause/Play", "Image/MenuPlay/Play",
                           "", "CanvasGlobal/MenuPlay/Image/Play/Play"})
    EXPECT_FALSE(PathMatches(play, name)) << name;
}

}  // namespace
}  // namespace prismdrop::script
