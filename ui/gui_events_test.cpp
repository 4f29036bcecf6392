// The main buttons: menus open only from the idle state, the leaderboard and achievement panels
// are filled from the session and mission records, pause opens only while playing.
#include <gtest/gtest.h>

#include "common/gam_state.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/graphics/text.h"
#include "engine/testing/test_world.h"
#include "level/level_components.h"
#include "level/level_manager.h"
#include "net/game_messages.h"
#include "ui/gui_events.h"

namespace prismdrop {

namespace {

using engine::testing::TestWorld;

// "CanvasGlobal" with the panels the main buttons open, all hidden, and a sound holder.
std::string PanelsScene() {
  // Each row starts with "-" in both texts, so a test can tell a row the leaderboard filled from
  // one it left alone.
  std::string rows;
  for (int i = 1; i <= 5; ++i) {
    // The comma goes in front of rows 2 to 5 and not after a row, which keeps the JSON list valid;
    // the literal that follows the rows brings its own comma before "useRank".
    rows += std::string(i > 1 ? "," : "") + R"({"name": "Leader)" + std::to_string(i) +
            R"(", "children": [{"name": "Score", "components": [{"type": "Text", "text": "-"}]},
                                {"name": "ID", "components": [{"type": "Text", "text": "-"}]}]})";
  }
  return R"({"objects": [
    {"name": "Sounds", "components": [{"type": "SoundBase"}]},
    {"name": "Buttons"},
    {"name": "CanvasGlobal", "children": [
      {"name": "Settings", "active": false},
      {"name": "MenuPause", "active": false},
      {"name": "Achievement", "active": false, "children": [{"name": "Image", "children": [
        {"name": "AchCondition1", "components": [{"type": "Text", "text": "old"}]},
        {"name": "AchCondition2", "components": [{"type": "Text", "text": "old"}]}]}]},
      {"name": "Leaderboard", "active": false, "children": [{"name": "Image", "children": [)" +
         rows + R"(,
        {"name": "useRank", "components": [{"type": "Text", "text": "old"}]},
        {"name": "userScore", "components": [{"type": "Text", "text": "old"}]}]}]}]}]})";
}

// The session and the mission record are static and outlive a test, so both SetUp and TearDown
// clear them; otherwise the ranking or state of one test would leak into the next.
class GUIEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene names its components by type string, so the registry has to be filled before
    // LoadScene reads it.
    RegisterLevelComponents(engine::ComponentRegistry::Instance());
    GamState::Reset();
    // Built after the reset and before a test looks up a state by name through StateNumber.
    GamState::BuildStateTable();
    GameMessages::GameMission.reset();
    // A fatal failure here makes the test framework skip the test body, which would otherwise look
    // for objects that were not loaded.
    ASSERT_TRUE(world_.LoadScene(PanelsScene()));
    events_ = TestWorld::Get("Buttons").AddComponent<GUIEvents>();
    // One frame lets the new objects start; clearing the sounds after it means a test counts just
    // the clicks it causes itself.
    world_.RunFrames(1);
    world_.ClearSounds();
  }
  void TearDown() override {
    GamState::Reset();
    GameMessages::GameMission.reset();
  }
  static std::string TextAt(const std::string& path) {
    // The path must lead to an object with a Text, because the component is used without a null
    // check.
    return TestWorld::Get(path).GetComponent<engine::Text>()->text;
  }
  // Reads the object's own flag and not its parents', so a leaderboard row can be checked apart
  // from the panel around it.
  static bool Shown(const std::string& path) { return TestWorld::Get(path).activeSelf(); }
  // Stores a server reply with the rows in the given order. The player's own entry is fixed at
  // rank 0 and total 77, which the tests expect on screen as "1" and "77".
  static void Rank(std::initializer_list<std::pair<const char*, uint32_t>> entries) {
    User::GetUserRankListReply reply;
    for (const auto& [name, total] : entries) {
      auto* e = reply.add_rank_list();
      e->set_player_name(name);
      e->set_total_count(total);
    }
    reply.mutable_user_rank()->set_rank_num(0);
    reply.mutable_user_rank()->set_total_count(77);
    GamState::rankData = reply;
  }
  static int Menu() { return GamState::StateNumber("S_MENU"); }

  TestWorld world_;
  GUIEvents* events_ = nullptr;
};

constexpr const char* kBoard = "CanvasGlobal/Leaderboard/Image/";

TEST_F(GUIEventsTest, ALeaderboardOfThreeShowsThreeMaskedRowsAndHidesTheRest) {
  Rank({{"Ann", 300}, {"Benjamin", 250}, {"Clementine", 9}});
  // With stars in PlayStar the player's own row is filled; the next test sets 0 and finds that row
  // unchanged.
  GamState::PlayStar = 12;
  events_->LeaderboardMenu();
  EXPECT_TRUE(Shown("CanvasGlobal/Leaderboard"));
  EXPECT_EQ(GamState::getState(), Menu());
  // A name shorter than six characters is kept whole and still gets the five stars.
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader1/ID"), "Ann*****");
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader1/Score"), "300");
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader2/ID"), "Benjam*****");
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader3/ID"), "Clemen*****");
  // Rows 1 to 3 have an entry and stay shown; rows 4 and 5 have none and must be hidden, not left
  // showing "-".
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(Shown(std::string(kBoard) + "Leader" + std::to_string(i)), i <= 3) << "row " << i;
  }
  EXPECT_EQ(TextAt(std::string(kBoard) + "useRank"), "1") << "the server's rank 0 is the first";
  EXPECT_EQ(TextAt(std::string(kBoard) + "userScore"), "77");
  EXPECT_EQ(world_.playedSounds(), std::vector<std::string>{"click"});
}

TEST_F(GUIEventsTest, WithoutStarsOrRankingTheOwnRowAndTheListKeepTheirTexts) {
  Rank({{"Ann", 300}});
  GamState::PlayStar = 0;
  events_->LeaderboardMenu();
  // Zero stars hold back the player's own row alone; the list above it is still filled from the
  // ranking.
  EXPECT_EQ(TextAt(std::string(kBoard) + "useRank"), "old");
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader1/ID"), "Ann*****");

  // The first call left the session in the menu state, so without going back to idle the second
  // call would return before doing anything.
  GamState::setState(GamState::StateNumber("S_IDLE"));
  GamState::rankData.reset();
  events_->LeaderboardMenu();
  EXPECT_TRUE(Shown("CanvasGlobal/Leaderboard"));
  // With no ranking stored the rows are neither cleared nor refilled, so the name from the first
  // call is still there.
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader1/ID"), "Ann*****");
}

TEST_F(GUIEventsTest, MaskingCutsWholeCharacters) {
  EXPECT_EQ(MaskedPlayerName(""), "*****");
  EXPECT_EQ(MaskedPlayerName("Benjamin"), "Benjam*****");
  // "ë" takes two bytes in UTF-8. Cutting at six bytes would give "Zoë Z", while six characters
  // give "Zoë Zi".
  EXPECT_EQ(MaskedPlayerName("Zoë Zimmer"), "Zoë Zi*****");
  // These characters take three bytes apiece, so six bytes would keep two of them instead of six.
  EXPECT_EQ(MaskedPlayerName("日本語の名前です"), "日本語の名前*****");
}

TEST_F(GUIEventsTest, MenusDoNothingOutsideTheIdleState) {
  // A ranking and stars are in place, so a leaderboard that got past the state check would
  // overwrite the "-" checked below.
  Rank({{"Ann", 300}});
  GamState::PlayStar = 5;
  const int game = GamState::StateNumber("S_GAME");
  GamState::setState(game);
  events_->LeaderboardMenu();
  events_->SettingsMenu();
  events_->AchievementMenu();
  // PanelsScene has no mission panel, so this call is covered by the state and sound checks at the
  // end.
  events_->MissionMenu();
  EXPECT_FALSE(Shown("CanvasGlobal/Leaderboard"));
  EXPECT_FALSE(Shown("CanvasGlobal/Settings"));
  EXPECT_FALSE(Shown("CanvasGlobal/Achievement"));
  EXPECT_EQ(TextAt(std::string(kBoard) + "Leader1/ID"), "-");
  EXPECT_EQ(GamState::getState(), game);
  EXPECT_TRUE(world_.playedSounds().empty()) << "not even the click";
}

TEST_F(GUIEventsTest, AMenuOpenBlocksTheOtherMenus) {
  events_->SettingsMenu();
  EXPECT_TRUE(Shown("CanvasGlobal/Settings"));
  events_->AchievementMenu();
  EXPECT_FALSE(Shown("CanvasGlobal/Achievement"));
  // SettingsMenu moved the session to the menu state, so the second handler fails the idle check
  // and adds no click.
  EXPECT_EQ(world_.playedSounds().size(), 1u);
}

TEST_F(GUIEventsTest, AchievementsShowTheMissionStepsOrKeepTheirTextsWithoutARecord) {
  // SetUp cleared the mission record: the panel still opens, but its texts stay as the scene has
  // them.
  events_->AchievementMenu();
  EXPECT_TRUE(Shown("CanvasGlobal/Achievement"));
  EXPECT_EQ(TextAt("CanvasGlobal/Achievement/Image/AchCondition1"), "old");

  GamState::setState(GamState::StateNumber("S_IDLE"));
  ::GameMission::GetMissionInfoReply record;
  // The two steps differ so that a swap would show: star_pass belongs to AchCondition1 and stage
  // to AchCondition2.
  record.mutable_star_pass()->set_current_step(14);
  record.mutable_stage()->set_current_step(3);
  GameMessages::GameMission = record;
  events_->AchievementMenu();
  EXPECT_EQ(TextAt("CanvasGlobal/Achievement/Image/AchCondition1"), "14");
  EXPECT_EQ(TextAt("CanvasGlobal/Achievement/Image/AchCondition2"), "3");
}

TEST_F(GUIEventsTest, PauseOpensOnlyWhilePlayingButAlwaysClicks) {
  events_->Pause();
  EXPECT_FALSE(Shown("CanvasGlobal/MenuPause")) << "no level engine";
  auto* engineObject = engine::GameObject::Create("LevelManager");
  LevelManager* lm = engineObject->AddComponent<LevelManager>();
  lm->GameStatus = GameState::Map;
  // Drops what the first Pause played, so the list below holds the sound of the second call alone.
  world_.ClearSounds();
  events_->Pause();
  EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));
  EXPECT_EQ(world_.playedSounds(), std::vector<std::string>{"click"});
  lm->GameStatus = GameState::Playing;
  events_->Pause();
  EXPECT_TRUE(Shown("CanvasGlobal/MenuPause"));
  EXPECT_EQ(GamState::getState(), GamState::StateNumber("S_IDLE")) << "pause is no menu state";
}

TEST_F(GUIEventsTest, SocialButtonsHideThemselvesWhileSocialFeaturesAreOff) {
  auto* engineObject = engine::GameObject::Create("LevelManager");
  engineObject->AddComponent<LevelManager>();  // social features off, as by default
  // Both objects carry the same component and differ in name alone, and the name decides which one
  // hides itself.
  auto* share = engine::GameObject::Create("Share");
  share->AddComponent<GUIEvents>();
  auto* other = engine::GameObject::Create("Settings");
  other->AddComponent<GUIEvents>();
  world_.RunFrames(2);
  EXPECT_FALSE(share->activeSelf());
  EXPECT_TRUE(other->activeSelf());
}

}  // namespace

}  // namespace prismdrop
