// Scenario files: malformed ones name their line and exit with status 2; expectations and the
// print line.
#include "tools/prismdrop-sim/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

namespace prismdrop {

namespace {

// Every RunScenario call below takes this folder as its base, so a level path such as
// levels/small_moves.txt resolves under it. The build has to define PRISMDROP_SIM_SCENARIOS, or
// the file does not compile.
const std::filesystem::path kScenarios = std::filesystem::path(PRISMDROP_SIM_SCENARIOS);

// Each text is parsed and the result is then run, so a parse error has to be recorded in the
// parsed scenario and also stop the run.
TEST(ScenarioParse, MalformedLinesAreNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"level Levels/1\njump 1 2\n", "line 2: unknown command \"jump\""},
      {"level Levels/1\nswap 1 2\n", "line 2: swap takes 3 argument(s), got 2"},
      {"level Levels/1\nswap 1 x up\n", "line 2: \"x\" is not a whole number"},
      {"level Levels/1\nswap 1 2 sideways\n",
       "line 2: \"sideways\" is not left, right, up or down"},
      {"level Levels/1\nseed 4\n", "line 2: seed must come before level"},
      {"# comment\n\nprint\nlevel Levels/1\n", "line 3: print needs a level first"},
      {"target COLLECT 5\nlevel Levels/1\n", "line 1: COLLECT needs its colour"},
      {"target INGREDIENT 5 3\nlevel Levels/1\n",
       "line 1: INGREDIENT needs the ingredient, 1 or 2"},
      {"target MOVES 5\nlevel Levels/1\n", "line 1: \"MOVES\" is not a goal"},
      {"level Levels/1\nboard\n1 2 3\n", "line 2: board has no end"},
      {"level Levels/1\nlevel Levels/2\n", "line 2: a scenario plays one level"},
      {"seed 1\n", "the scenario names no level"},
      {"level Levels/1\nexpect score 3\n", "line 2: \"score\" is not a path"},
      {"level Levels/1\nseconds -1\n", "line 2: \"-1\" is not a number of seconds"},
  };
  for (const Case& c : cases) {
    // The expected text is searched for anywhere in the error, so wording may be added around it
    // without breaking a case.
    const sim::ParsedScenario parsed = sim::ParseScenario(c.text);
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << " -> " << parsed.error;
    std::ostringstream out, err;
    EXPECT_EQ(sim::RunScenario(parsed, kScenarios, out, err), sim::kMalformed) << c.text;
    EXPECT_TRUE(out.str().empty());
  }
  // Comments and blank lines are fine; a hash ends the line's command.
  EXPECT_EQ(sim::ParseScenario("# a\nlevel Levels/1   # the first\n\nrun # settle\n").error, "");
}

// The status tells two kinds of failure apart: a command that cannot be carried out ends with
// kMalformed, while a well-formed expect that does not hold ends with kExpectationFailed.
TEST(ScenarioRun, ProblemsFoundWhileRunningNameTheirLine) {
  struct Case {
    const char* text;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"level Levels/999\n", sim::kMalformed, "line 1: "},
      {"level levels/no_such_file.txt\n", sim::kMalformed, "line 1: cannot read level file"},
      {"level Levels/99999999999\n", sim::kMalformed, "is neither Levels/<number> nor a level"},
      {"level levels/two_by_two.txt\n", sim::kMalformed,
       "did not load: no line of three can ever form"},
      {"level levels/small_moves.txt\nboard\n1 2 3\nend\n", sim::kMalformed,
       "line 2: the board has 5 rows, the layout 1"},
      {"level levels/small_moves.txt\nboard\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 "
       "x\nend\n",
       sim::kMalformed, "line 2: \"x\" is not a piece"},
      {"level levels/small_moves.txt\nboost Stripes\n", sim::kMalformed,
       "line 2: \"Stripes\" is a pre-level boost"},
      {"level levels/small_moves.txt\ntap 7 0\n", sim::kMalformed, "line 2: (7, 0) is not a cell"},
      {"level levels/small_moves.txt\nexpect /limit 19\n", sim::kExpectationFailed,
       "line 2: /limit is 20, expected 19"},
      {"level levels/small_moves.txt\nexpect /nothing 1\n", sim::kExpectationFailed,
       "line 2: the state has no /nothing"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(sim::RunScenario(sim::ParseScenario(c.text), kScenarios, out, err), c.status)
        << c.text;
    EXPECT_NE(err.str().find(c.error), std::string::npos) << c.text << " -> " << err.str();
  }
}

TEST(ScenarioRun, PrintWritesTheStateLine) {
  std::ostringstream out, err;
  // Goals and seed stand before the level line, since the parser refuses a seed that follows it.
  // ASSERT ends the test here on failure, because the checks below need the printed line.
  ASSERT_EQ(sim::RunScenario(sim::ParseScenario("target COLLECT 20 2\nseed 5\nlevel "
                                                "levels/small_moves.txt\nprint\n"),
                             kScenarios, out, err),
            sim::kScenarioOk)
      << err.str();
  const std::string line = out.str();
  // The print command has to end the state with a single newline and keep the JSON itself on one
  // line.
  ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  // rfind with position 0 can match only at the start, so this is a prefix check. It pins the
  // order of the keys as well as their values: moving or adding a field ahead of board in
  // StateJson breaks it.
  EXPECT_EQ(line.rfind("{\"status\":\"Playing\",\"score\":0,\"limit\":20,\"moveID\":0,\"stars\":0,"
                       "\"targetBlocks\":0,\"targets\":[{\"type\":\"COLLECT\",\"color\":2,"
                       "\"targetCount\":20,\"countCollected\":0}],\"board\":[",
                       0),
            0u)
      << line;
  const auto state = nlohmann::json::parse(line);
  // The level has five rows, and each list holds one string per row, with the cells of a row
  // separated by spaces.
  ASSERT_EQ(state["board"].size(), 5u);
  EXPECT_EQ(state["cells"][0], "1 1 1 1 1");
  EXPECT_EQ(state["layers"][4], "0 0 0 0 0");
}

}  // namespace

}  // namespace prismdrop
