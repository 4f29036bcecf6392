// The shipped levels as the server reads them, and the judging of stage results.
#include "server/shipped_levels.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace prismdrop::server {
namespace {

namespace fs = std::filesystem;

// A level folder of the test's own, removed at the end.
class LevelFolder {
 public:
  LevelFolder() {
    // mkdtemp writes the unique name over the XXXXXX, so the pattern must be a writable string,
    // and path_ can be taken from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "prismdrop-levels-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~LevelFolder() {
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  void Write(int number, const std::string& text) const {
    // The temporary stream is flushed and closed at the end of this statement, so the text is in
    // the file before a test loads the folder.
    std::ofstream(path_ / (std::to_string(number) + ".txt")) << text;
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// The board has no STARS line, so each test decides whether a level sets its own thresholds or
// inherits them.
constexpr const char* kBoard = "SIZE 3/3\n11 11 11\n11 11 11\n11 11 11\n";

TEST(ShippedLevels, TheGamesFolderGivesEveryLevelTheMapOffers) {
  const char* assets = std::getenv("PRISMDROP_ASSETS");
  const fs::path folder = fs::path(assets ? assets : "assets") / "Levels";
  // Counts the files separately from the loader but by the same rule, stopping at the first
  // missing number, so the two counts can be compared.
  uint32_t files = 0;
  while (fs::exists(folder / (std::to_string(files + 1) + ".txt"))) ++files;
  const ShippedLevels levels = LoadShippedLevels(folder.string());
  EXPECT_EQ(levels.count(), files);
  ASSERT_GE(levels.count(), 1u);
  for (uint32_t stage = 1; stage <= levels.count(); ++stage) {
    const auto& scores = levels.star_scores[stage - 1];
    // StarsEarned counts the thresholds reached, whatever their order. Only when they never fall
    // does reaching the third one mean all three stars.
    EXPECT_LE(scores[0], scores[1]) << stage;
    EXPECT_LE(scores[1], scores[2]) << stage;
    EXPECT_EQ(levels.StarsEarned(stage, scores[2]), 3u) << stage;
  }
}

TEST(ShippedLevels, ReadsUpToTheFirstMissingNumberAndCarriesKeysOver) {
  LevelFolder folder;
  folder.Write(1, std::string("STARS 100/200/300\n") + kBoard);
  folder.Write(2, kBoard);  // no STARS line: level 1's thresholds hold
  folder.Write(4, std::string("STARS 1/2/3\n") + kBoard);  // after a gap: not offered
  const ShippedLevels levels = LoadShippedLevels(folder.path());
  ASSERT_EQ(levels.count(), 2u);
  EXPECT_EQ(levels.star_scores[1], (std::array<uint32_t, 3>{100, 200, 300}));
}

TEST(ShippedLevels, ABrokenLevelOrAnEmptyFolderIsAnError) {
  LevelFolder empty;
  EXPECT_THROW(LoadShippedLevels(empty.path()), std::runtime_error);
  LevelFolder broken;
  broken.Write(1, std::string("STARS 100/two/300\n") + kBoard);
  try {
    LoadShippedLevels(broken.path());
    // Without this line the test would pass silently if the load did not throw.
    ADD_FAILURE() << "a broken level was read";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("level 1 line 1"), std::string::npos) << error.what();
  }
}

TEST(ShippedLevels, JudgesResultsByLevelOrderAndStarScores) {
  ShippedLevels levels;
  levels.star_scores = {{100, 200, 300}, {1000, 2000, 3000}};
  struct Case {
    const char* what;
    uint32_t stage, score, stars;
    bool previous_cleared;
    StageVerdict verdict;
  };
  // Scores sit on the edges: 2999 is one short of the third threshold of stage 2 and earns 2
  // stars, while 3000 earns 3. Stage 1 is accepted with previous_cleared false, because the order
  // check starts at stage 2.
  const Case cases[] = {
      {"level 1 with one star", 1, 150, 1, false, StageVerdict::kAccepted},
      {"three stars at the third score", 2, 3000, 3, true, StageVerdict::kAccepted},
      {"a win without stars", 2, 10, 0, true, StageVerdict::kAccepted},
      {"a huge score", 1, 4294967295u, 3, false, StageVerdict::kAccepted},
      {"stage 0", 0, 150, 1, true, StageVerdict::kNoSuchLevel},
      {"beyond the last level", 3, 5000, 3, true, StageVerdict::kNoSuchLevel},
      {"out of order", 2, 3000, 3, false, StageVerdict::kNotOpen},
      {"more stars than the score earns", 2, 2999, 3, true, StageVerdict::kTooManyStars},
      {"a star without the score", 1, 99, 1, false, StageVerdict::kTooManyStars},
      {"four stars", 1, 300, 4, false, StageVerdict::kTooManyStars},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeStageResult(levels, c.stage, c.score, c.stars, c.previous_cleared), c.verdict)
        << c.what;
  }
}

}  // namespace
}  // namespace prismdrop::server
