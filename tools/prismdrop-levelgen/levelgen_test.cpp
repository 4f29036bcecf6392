// The generator makes a level of every goal kind that the bot wins about as often as asked,
// with a star for every bot win, and the same level again for the same request and seed.
#include "tools/prismdrop-levelgen/levelgen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace prismdrop {

namespace {

// Runs the generator end to end on request files from a fixed folder and inspects the level text,
// goals and bot results it returns. One parameterized test generates twice for each goal kind and
// compares the outputs, another searches the board rows for obstacle digits, and a table of
// malformed requests checks the parser's error texts. The log gathered by Generate is attached to
// failure messages, so a miss shows the limits that were tried.
std::string Request(const std::string& goal) {
  std::ifstream in(std::string(PRISMDROP_LEVELGEN_REQUESTS) + "/" + goal + ".txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LevelgenGoalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelgenGoalTest, MakesATunedLevelAndTheSameOneAgain) {
  std::string error, log;
  const auto request = levelgen::ParseRequest(Request(GetParam()), error);
  ASSERT_TRUE(request) << error;
  // Seed 7 is passed in place of the request's own, since Generate takes its seed only from this
  // argument.
  const auto level = levelgen::Generate(*request, 7, log, error);
  ASSERT_TRUE(level) << error << "\n" << log;
  EXPECT_NEAR(level->winRate, request->winRate, request->tolerance + 1e-9) << log;
  EXPECT_EQ(level->starlessWins, 0) << log;
  EXPECT_EQ(level->text.substr(0, 6), "MODE " + std::to_string(static_cast<int>(request->goal)));
  std::string again;
  const auto same = levelgen::Generate(*request, 7, again, error);
  ASSERT_TRUE(same) << error;
  EXPECT_EQ(same->text, level->text);
  // Goals are compared through their JSON, which covers type, icon, target count and, for collect
  // goals, colour.
  EXPECT_EQ(levelgen::TargetsJson(same->goals), levelgen::TargetsJson(level->goals));
}

INSTANTIATE_TEST_SUITE_P(EveryGoal, LevelgenGoalTest,
                         ::testing::Values("score", "collect", "ingredient", "blocks"));

// The second digit of some cell of the level's board rows is `code`.
bool HasObstacle(const std::string& level, char code) {
  std::istringstream lines(level);
  for (std::string line; std::getline(lines, line);) {
    // Header lines start with a capital keyword such as MODE or COLLECT, while board rows start
    // with a digit. In a row, "13" is ordinary floor under wire and "00" is a hole.
    if (line.empty() || std::isupper(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream cells(line);
    for (std::string cell; cells >> cell;)
      if (cell.size() == 2 && cell[0] != '0' && cell[1] == code) return true;
  }
  return false;
}

TEST(LevelgenObstacleTest, EveryObstacleAskedForGetsCells) {
  std::string error, log;
  const auto request = levelgen::ParseRequest(Request("every_obstacle"), error);
  ASSERT_TRUE(request) << error;
  const auto level = levelgen::Generate(*request, request->seed, log, error);
  ASSERT_TRUE(level) << error << "\n" << log;
  for (const char code : {'3', '4', '6', '7'})
    EXPECT_TRUE(HasObstacle(level->text, code)) << code << "\n" << level->text << log;
}

TEST(LevelgenRequestTest, RefusesWhatDoesNotRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"goal lines\n", "line 1: goal is"},
      {"goal score\nsize 30x9\n", "line 2: size is"},
      {"obstacles wire glass\n", "\"glass\" is not"},
      {"colours 9\n", "colours is 3 to 6"},
      {"winrate 1.5\n", "winrate is a fraction"},
      {"runs 0\n", "runs is 1 to"},
      {"seed -1\n", "seed is a whole number"},
      {"speed 3\n", "unknown key \"speed\""},
  };
  for (const auto& [text, problem] : cases) {
    std::string error;
    EXPECT_FALSE(levelgen::ParseRequest(text, error)) << text;
    EXPECT_NE(error.find(problem), std::string::npos) << text << " gave: " << error;
  }
}

}  // namespace

}  // namespace prismdrop
