// The level number label and the goal picture of a level button.
#include <filesystem>
#include <fstream>

#include "engine/core/resources.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/text.h"
#include "map/map_level_labels.h"
#include "map/map_test_fixture.h"

namespace prismdrop {

namespace {

namespace fs = std::filesystem;

// A private asset folder with only the level files a test writes.
class MapLabelsTest : public MapFixture {
 protected:
  // The resource root belongs to the whole process, so the old one is kept in previous_ before the
  // test folder replaces it. The cache is cleared after the switch, so that nothing loaded under
  // another root can answer for a path in this one.
  void SetUp() override {
    root_ = world_.dataDir() / "assets";
    fs::create_directories(root_ / "Levels");
    fs::create_directories(root_ / "Targets");
    previous_ = engine::Resources::Root();
    engine::Resources::SetRoot(root_);
    engine::Resources::ClearCache();
  }
  // Mirrors SetUp: the root goes back first and the cache is emptied after it, so later tests do
  // not see this test's level files.
  void TearDown() override {
    engine::Resources::SetRoot(previous_);
    engine::Resources::ClearCache();
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a scene reads it. The folder has to exist already; SetUp makes only Levels and Targets.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root_ / path) << text;
  }
  // A button "Level<n>" holding a goal picture and a number label one object further down.
  void LoadButton(int n) {
    // The name and the nesting both matter: Goal takes the number from its parent, Number from its
    // grandparent.
    const std::string button = "Level" + std::to_string(n);
    const std::string json = R"({"objects": [{"name": ")" + button + R"(", "children": [
        {"name": "Goal", "components": [{"type": "SpriteRenderer"}, {"type": "MapTargetIcon",
          "targetSprite": ["icons/target_score", "icons/target_collect", "icons/target_ingredient",
                           "icons/target_blocks", "icons/target_time"]}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
         "children": [{"name": "Number", "components": [{"type": "RectTransform"},
                                                       {"type": "Text", "text": "?"},
                                                       {"type": "MapLevelNumber"}]}]}]}]})";
    ASSERT_TRUE(world_.LoadScene(json));
    // Longer than the 0.1 second wait in MapTargetIcon::ShowGoal, so the picture has been chosen
    // when a test looks at it.
    world_.RunSeconds(0.2f);
  }
  std::string Goal(int n) {
    auto& goal = engine::testing::TestWorld::Get("Level" + std::to_string(n) + "/Goal");
    return goal.GetComponent<engine::SpriteRenderer>()->sprite.path;
  }

  fs::path root_;
  fs::path previous_;
};

TEST_F(MapLabelsTest, TheNumberLabelReadsTheButtonNameWithoutALevelFile) {
  LoadButton(7);
  auto& label = engine::testing::TestWorld::Get("Level7/Canvas/Number");
  EXPECT_EQ(label.GetComponent<engine::Text>()->text, "7");
  EXPECT_EQ(Goal(7), "icons/target_score") << "no file: the goal stays the score";
}

TEST_F(MapLabelsTest, NamesThatAreNotALevelNumberAreNotRead) {
  EXPECT_EQ(LevelNumberFromName("Level12"), 12);
  EXPECT_EQ(LevelNumberFromName("Level"), std::nullopt);
  EXPECT_EQ(LevelNumberFromName("Level1x"), std::nullopt);
  EXPECT_EQ(LevelNumberFromName("Boss"), std::nullopt);
}

TEST_F(MapLabelsTest, TheGoalComesFromTheTargetListAndTimedLevelsShowTheClock) {
  // The first LIMIT piece, 1, makes the level timed, so the clock is shown whatever MODE says.
  Write("Levels/3.txt", "MODE 0\nSIZE 9/9\nLIMIT 1/60\n");
  // MODE 3 alone would give the blocks picture. The target list goes before it, and its SCORE
  // entry is passed over for INGREDIENT.
  Write("Levels/4.txt", "MODE 3\nLIMIT 0/20\n\n");
  Write("Targets/Level4.json",
        R"({"targets": [{"type": "SCORE", "icon": "icons/target_score", "targetCount": 100},
                        {"type": "INGREDIENT", "icon": "ingredient1", "targetCount": 2}]})");
  Write("Levels/5.txt", "MODE 3\nLIMIT 0/20\n");
  LoadButton(3);
  EXPECT_EQ(Goal(3), "icons/target_time");
  LoadButton(4);
  EXPECT_EQ(Goal(4), "icons/target_ingredient") << "the first goal that is not the score";
  LoadButton(5);
  EXPECT_EQ(Goal(5), "icons/target_blocks") << "without a target list the level's mode";
}

TEST(MapTargetIconText, ReadsModeAndTheFirstLimitPiece) {
  Target tar = Target::SCORE;
  LIMIT limit = LIMIT::MOVES;
  // The first line holds LIMIT but does not begin with it, so it is ignored. The leading slash is
  // skipped, which makes 1 the kind of limit and not 90.
  ReadMapLevelText("COLOR LIMIT 4\r\nMODE 2\r\nLIMIT /1/90\r\n", tar, limit);
  EXPECT_EQ(tar, Target::INGREDIENT);
  EXPECT_EQ(limit, LIMIT::TIME);
  // The variables still hold the results of the first call, so this shows that a bad value does
  // not reset them to a default.
  ReadMapLevelText("MODE x\nLIMIT\n", tar, limit);
  EXPECT_EQ(tar, Target::INGREDIENT) << "unreadable values leave the fields as they were";
  EXPECT_EQ(limit, LIMIT::TIME);
}

}  // namespace

}  // namespace prismdrop
