// The level map: which levels open, where the character stands, taps, jumps, walks, completion.
#include <map>
#include <set>
#include <vector>

#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "map/map_test_fixture.h"

namespace prismdrop {

namespace {

using engine::Vector3;

// One stored progress and what the map must make of it. Levels of 1..8 that are not in `open` are
// expected to be locked, and `character` is the expected value both of GetLastestReachedLevel and
// of CharacterLevel.
struct OpeningCase {
  const char* name;
  std::map<int, int> stored;  // level -> stars
  std::set<int> open;         // of levels 1..8
  int character;
};

// Runs on the full map of the fixture, once for each OpeningCase.
class MapOpeningTest : public MapFixture, public ::testing::WithParamInterface<OpeningCase> {};

// Progress is stored before LoadMap, because the map reads it when it is shown. The test then
// compares the lock flag, the lock picture and the character's place with the same case, so the
// three cannot drift apart.
TEST_P(MapOpeningTest, OpensLevelsAfterAStarredOneAndPlacesTheCharacterOnTheLast) {
  for (const auto& [level, stars] : GetParam().stored) StoreStars(level, stars);
  LoadMap();
  for (int n = 1; n <= 8; ++n) {
    // Whatever the case does not list as open must be locked, so a level that opens by mistake
    // fails too.
    const bool open = GetParam().open.count(n) > 0;
    EXPECT_EQ(Level(n).IsLocked, !open) << "level " << n;
    EXPECT_EQ(Level(n).Lock->activeSelf(), !open) << "lock of level " << n;
  }
  EXPECT_EQ(Map().GetLastestReachedLevel(), GetParam().character);
  ASSERT_TRUE(Map().CharacterLevel);
  EXPECT_EQ(Map().CharacterLevel->Number, GetParam().character);
  // The pivot gives only x and y here. Depth is checked separately, since a jump that copied the
  // pivot's z could put the character behind the map.
  const Vector3 at = Character().transform().position();
  EXPECT_FLOAT_EQ(at.x, Pivot(GetParam().character).x);
  EXPECT_FLOAT_EQ(at.y, Pivot(GetParam().character).y);
  EXPECT_FLOAT_EQ(at.z, -1.0f) << "a jump keeps the character's depth";
}

// Only the direct predecessor counts. With stars on level 5 alone, level 6 opens and takes the
// character, while level 5 stays locked because level 4 has none. Stars on 1 to 3 open 1 to 4, and
// the character stands on 4.
INSTANTIATE_TEST_SUITE_P(
    StoredProgress, MapOpeningTest,
    ::testing::Values(OpeningCase{"NoProgress", {}, {1}, 1},
                      OpeningCase{"LevelsOneToThree", {{1, 3}, {2, 1}, {3, 2}}, {1, 2, 3, 4}, 4},
                      OpeningCase{"OnlyLevelFive", {{5, 2}}, {1, 6}, 6}),
    [](const auto& c) { return std::string(c.param.name); });

// Stars and locks are independent: the stars come from the level's own result, the lock from the
// result of the level before. Level 5 has three stars here and is still locked, as level 4 has
// none.
TEST_F(MapFixture, ShowsTheStoredStarsAlsoOnALockedLevel) {
  StoreStars(1, 2);
  StoreStars(5, 3);
  LoadMap();
  // Separate stars add up, so a count of 2 shows Star1 and Star2. The solid pictures are
  // alternatives: 2 shows SolidStars2 and hides SolidStars0. Both sets are kept up to date
  // whichever type is in use.
  EXPECT_TRUE(Level(1).Star1->activeSelf());
  EXPECT_TRUE(Level(1).Star2->activeSelf());
  EXPECT_FALSE(Level(1).Star3->activeSelf());
  EXPECT_TRUE(Level(1).SolidStars2->activeSelf());
  EXPECT_FALSE(Level(1).SolidStars0->activeSelf());
  EXPECT_FALSE(Level(2).Star1->activeSelf()) << "the open level 2 has no stars yet";
  EXPECT_TRUE(Level(2).SolidStars0->activeSelf());
  EXPECT_TRUE(Level(5).IsLocked);
  EXPECT_TRUE(Level(5).Star3->activeSelf());
  EXPECT_EQ(Level(5).StarsCount, 3);
}

TEST_F(MapFixture, ShowingTheMapAgainShowsTheStarsWonMeanwhile) {
  LoadMap();
  engine::GameObject& map = Map().gameObject();
  // Hiding and showing the object stands for a played level. The stars are written straight to the
  // store in between, so only the refresh on showing can bring them to the buttons.
  map.SetActive(false);  // the level screen is shown
  StoreStars(1, 3);      // the level engine stores the result of a won level
  map.SetActive(true);
  EXPECT_TRUE(Level(1).Star3->activeSelf());
  EXPECT_FALSE(Level(2).IsLocked);
  EXPECT_EQ(Map().CharacterLevel->Number, 2);
}

// Numbers are padded to three digits and never cut: 7 becomes 007, 1234 stays whole. Saved
// progress is found by this key, so changing the format would lose the players' stars.
TEST_F(MapFixture, StoresStarsUnderTheThreeDigitLevelKey) {
  SettingsMapProgressManager store;
  store.SaveLevelStarsCount(7, 2);
  store.SaveLevelStarsCount(1234, 3);
  EXPECT_EQ(engine::Settings::GetInt("Level.007.StarsCount"), 2);
  EXPECT_EQ(engine::Settings::GetInt("Level.1234.StarsCount"), 3);
  EXPECT_EQ(store.LoadLevelStarsCount(7), 2);
  // A level that was never stored reads as 0 stars, which is also what keeps the next level
  // locked.
  EXPECT_EQ(store.LoadLevelStarsCount(8), 0);
  store.ClearLevelProgress(7);
  EXPECT_FALSE(engine::Settings::HasKey("Level.007.StarsCount"));
}

// Walks through the refusals first, then a valid result. Stars must lie in 1..3, and a refused
// call must leave the store untouched.
TEST_F(MapFixture, CompletingRefusesLockedLevelsAndInvalidStarsAndKeepsTheBest) {
  LoadMap();
  // Level 1 has no stars yet, so level 2 is locked and even a valid count of 3 is refused.
  LevelsMap::CompleteLevel(2, 3);
  EXPECT_TRUE(Logged("Can't complete locked level 2."));
  EXPECT_EQ(StoredStars(2), 0);
  EXPECT_FALSE(engine::Settings::HasKey(GamState::GetLevelKey(2)));

  LevelsMap::CompleteLevel(1, 0);
  EXPECT_TRUE(Logged("Can't complete level 1. Invalid stars count 0."));
  LevelsMap::CompleteLevel(1, 4);
  EXPECT_TRUE(Logged("Can't complete level 1. Invalid stars count 4."));
  EXPECT_EQ(StoredStars(1), 0);

  LevelsMap::CompleteLevel(1, 3);
  // Without a count the result is lower than the 3 already stored, so it must not replace them.
  LevelsMap::CompleteLevel(1);
  EXPECT_EQ(StoredStars(1), 3) << "a lower result keeps the best";
  EXPECT_FALSE(Level(2).IsLocked) << "the live map follows at once";
  EXPECT_TRUE(Level(1).Star3->activeSelf());
}

// Stars on 1 to 4 open level 5, where the character starts. Clearing must also bring the character
// back, or it would stand on a level that is locked again.
TEST_F(MapFixture, ClearingAllProgressLocksEverythingButLevelOne) {
  for (int n = 1; n <= 4; ++n) StoreStars(n, 1);
  LoadMap();
  ASSERT_EQ(Map().CharacterLevel->Number, 5);
  LevelsMap::ClearAllProgress();
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(StoredStars(n), 0);
  EXPECT_FALSE(Level(1).IsLocked);
  EXPECT_TRUE(Level(2).IsLocked);
  EXPECT_EQ(Map().CharacterLevel->Number, 1);
}

// One star on level 1 opens level 2 and no further, so level 4 is out of reach. Jump and walk
// refuse separately, each with its own message, hence both translation types are tried.
TEST_F(MapFixture, RefusesToJumpOrWalkToALockedLevel) {
  StoreStars(1, 1);
  LoadMap();
  LevelsMap::GoToLevel(4);
  EXPECT_TRUE(Logged("Can't jump to locked level number 4."));
  EXPECT_EQ(Map().CharacterLevel->Number, 2);

  Map().TranslationType = TranslationType::Walk;
  LevelsMap::GoToLevel(4);
  EXPECT_TRUE(Logged("Can't go to locked level number 4."));
  // Frames are run so that a walk started in spite of the refusal would show itself.
  world_.RunFrames(30);
  EXPECT_EQ(Map().CharacterLevel->Number, 2);
  EXPECT_FALSE(Map().WaypointsMover->isRunning());
}

TEST_F(MapFixture, AJumpAnnouncesArrivalUnlessQuiet) {
  StoreStars(1, 1);
  std::vector<int> reached;
  // Subscribed before the map loads; otherwise an arrival raised by the first placement would go
  // unseen.
  LevelsMap::LevelReached.Subscribe(
      [&](engine::Object*, const LevelReachedEventArgs& a) { reached.push_back(a.Number); });
  LoadMap();
  EXPECT_TRUE(reached.empty()) << "the refresh places the character quietly";
  LevelsMap::GoToLevel(1);
  EXPECT_EQ(reached, std::vector<int>{1});
  EXPECT_FLOAT_EQ(Character().transform().position().y, Pivot(1).y);
}

// Taps go through the level button's collider, as a finger on the map would.
class MapTapTest : public MapFixture {
 protected:
  void SetUp() override {
    subscription_ = LevelsMap::LevelSelected.Subscribe(
        [this](engine::Object*, const LevelReachedEventArgs& a) { selected_.push_back(a.Number); });
  }
  // LevelSelected is process-wide and outlives the fixture, while the handler holds `this`.
  // Leaving it subscribed would let a later test call into a destroyed object.
  void TearDown() override { LevelsMap::LevelSelected.Unsubscribe(subscription_); }
  // An ASSERT here ends only this helper, not the test that calls it, so the checks after a failed
  // tap still run.
  void TapLevel(int n) {
    const Vector3 p = Level(n).transform().position();
    ASSERT_TRUE(world_.TapAtWorld({p.x, p.y, 0}));
  }

  std::vector<int> selected_;
  engine::SubscriptionId subscription_ = 0;
};

TEST_F(MapTapTest, ATapOnAnOpenLevelAnnouncesItAndMovesTheCharacter) {
  StoreStars(1, 2);
  StoreStars(2, 1);
  LoadMap();
  // Stars on 1 and 2 put the character on level 3, so arriving on 2 proves that the tap moved it.
  TapLevel(2);
  EXPECT_EQ(selected_, std::vector<int>{2});
  EXPECT_EQ(Map().CharacterLevel->Number, 2);
  EXPECT_EQ(Level(2).transform().localScale().x, 1.0f) << "back to its rest scale";
}

// The announcement and the move are decided separately. A locked level is not announced, yet the
// move is still requested and is refused by the jump itself, which is where the logged message
// comes from.
TEST_F(MapTapTest, ATapOnALockedLevelAnnouncesNothingAndTheMoveStopsAtTheLock) {
  LoadMap();
  TapLevel(3);
  EXPECT_TRUE(selected_.empty());
  EXPECT_TRUE(Logged("Can't jump to locked level number 3."));
  EXPECT_EQ(Map().CharacterLevel->Number, 1);
}

TEST_F(MapTapTest, WithConfirmationATapOnlyAnnouncesTheLevel) {
  StoreStars(1, 1);
  LoadMap({.confirmation = true});
  TapLevel(1);
  EXPECT_EQ(selected_, std::vector<int>{1});
  // The character stays on 2, where the star on level 1 had placed it, although level 1 was
  // tapped.
  EXPECT_EQ(Map().CharacterLevel->Number, 2);
}

TEST_F(MapTapTest, PressingScalesTheButtonAndReleasingElsewhereClicksNothing) {
  LoadMap();
  MapLevel& level = Level(1);
  const Vector3 p = level.transform().position();
  ASSERT_TRUE(world_.TouchDownAtWorld({p.x, p.y, 0}));
  world_.RunFrames(1);
  EXPECT_FLOAT_EQ(level.transform().localScale().x, level.ClickScale);
  // Three units to the side is off the button, so the release ends the press without a click, but
  // the scale must still return to rest.
  ASSERT_TRUE(world_.TouchUpAtWorld({p.x + 3, p.y, 0}));
  world_.RunFrames(2);
  EXPECT_FLOAT_EQ(level.transform().localScale().x, 1.0f);
  EXPECT_TRUE(selected_.empty());
}

TEST_F(MapTapTest, ButtonsIgnoreThePointerWhileClicksAreDisabled) {
  LoadMap();
  // Switched off after loading, which shows that the setting is looked up at the time of the tap
  // and not just once at the start.
  Map().IsClickEnabled = false;
  TapLevel(1);
  EXPECT_TRUE(selected_.empty());
}

TEST_F(MapTapTest, ATapOnAPanelOverTheMapDoesNotReachTheLevelBelow) {
  LoadMap();
  auto* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* panel = engine::GameObject::Create("Panel", canvas);
  panel->AddComponent<engine::RectTransform>()->sizeDelta = {540, 960};
  panel->AddComponent<engine::Image>();
  world_.RunFrames(1);
  TapLevel(1);
  EXPECT_TRUE(selected_.empty());
  // The same tap without the panel must work, or the empty result above could come from a missed
  // button instead of the panel.
  panel->SetActive(false);
  TapLevel(1);
  EXPECT_EQ(selected_, std::vector<int>{1});
}

TEST_F(MapTapTest, DraggingTheMapFromAButtonIsNotATap) {
  StoreStars(1, 1);
  LoadMap();
  const Vector3 p = Level(1).transform().position();
  ASSERT_TRUE(world_.TouchDownAtWorld({p.x, p.y, 0}));
  world_.RunFrames(1);
  // The map follows the finger, so the finger stays over the same button while it drags.
  engine::testing::TestWorld::Get("Main Camera").transform().position({0, -1, -10});
  // The world point is the one first pressed, but the camera has moved down by 1, so it is now a
  // different screen pixel. Being over the same button is therefore not enough for a click.
  ASSERT_TRUE(world_.TouchUpAtWorld({p.x, p.y, 0}));
  world_.RunFrames(2);
  EXPECT_TRUE(selected_.empty());
}

TEST_F(MapFixture, WalksAlongThePathToTheChosenLevelAndArrivesOnce) {
  for (int n = 1; n <= 3; ++n) StoreStars(n, 1);
  std::vector<int> reached;
  LevelsMap::LevelReached.Subscribe(
      [&](engine::Object*, const LevelReachedEventArgs& a) { reached.push_back(a.Number); });
  LoadMap({.translation = "Walk", .speed = 4.0f});
  ASSERT_EQ(Map().CharacterLevel->Number, 4);
  LevelsMap::GoToLevel(1);
  world_.RunFrames(10);
  EXPECT_TRUE(Map().WaypointsMover->isRunning());
  // CharacterLevel changes on arrival, not on departure, so during the walk it still names the
  // starting level.
  EXPECT_EQ(Map().CharacterLevel->Number, 4) << "still on the way";
  const float y = Character().transform().position().y;
  EXPECT_LT(y, Pivot(4).y);
  EXPECT_GT(y, Pivot(1).y);
  world_.RunSeconds(2.0f);
  // The way from 4 to 1 leads past 3 and 2, and neither may be reported: exactly one arrival, for
  // the target.
  EXPECT_EQ(reached, std::vector<int>{1});
  EXPECT_EQ(Map().CharacterLevel->Number, 1);
  EXPECT_FLOAT_EQ(Character().transform().position().y, Pivot(1).y);
}

TEST_F(MapFixture, StarsTypeAndShowcaseSwitchTheHolders) {
  LoadMap();
  Map().SetStarsType(StarsType::Solid);
  EXPECT_FALSE(Level(1).StarsHoster->activeSelf());
  EXPECT_TRUE(Level(1).SolidStarsHoster->activeSelf());
  // No stars are stored in this test, so those that appear now come from the showcase that
  // SetStarsEnabled(true) puts on the buttons: one on level 2, three on level 4, none on level 5.
  Map().SetStarsEnabled(true);
  EXPECT_TRUE(Level(2).SolidStars1->activeSelf());
  EXPECT_TRUE(Level(4).SolidStars3->activeSelf());
  EXPECT_TRUE(Level(5).SolidStars0->activeSelf());
  Map().SetStarsEnabled(false);
  EXPECT_FALSE(Level(3).StarsHoster->activeSelf());
  EXPECT_FALSE(LevelsMap::IsStarsEnabled());
}

}  // namespace

}  // namespace prismdrop
