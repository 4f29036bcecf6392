// The HUD: counters, goal icons, the score bar, the background and popups kept on screen.
#include <gtest/gtest.h>

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/text.h"
#include "ui/counter.h"
#include "ui/progress_bar_script.h"
#include "ui/screen_helpers.h"
#include "ui/target_icons.h"
#include "ui/target_panels.h"
#include "ui/ui_test_fixture.h"

namespace prismdrop {

namespace {

// Starts from level 2 with its level screen switched on, so the counters, goal icons and score bar
// are live before a test changes the level engine's values.
class HudTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadGameAtLevel(2);
    // Checked before the next line uses it; a null level screen ends the setup here instead of
    // crashing.
    ASSERT_TRUE(lm().Level) << "the level screen offers itself to the level engine";
    lm().Level->SetActive(true);
    RunFrames(1);
  }
  // Returns a reference, so a test can set the text's colour as well as read it.
  engine::Text& TextAt(const std::string& path) {
    return *Object(path).GetComponent<engine::Text>();
  }
  // Compares red, green and blue within 0.001 and leaves alpha out.
  static bool Same(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
           std::abs(a.b - b.b) < 1e-3f;
  }
  const std::string kLimit = "Canvas/Panel/Top/LimitBox/Limit";
};

TEST_F(HudTest, BestScoreReadsTheStoredScoreOfTheOpenLevel) {
  // The open level's number is part of the key: level 7 is looked up under "Score7". Both settings
  // are stored before the popup is shown so that its label finds them.
  engine::Settings::SetInt("OpenLevel", 7);
  engine::Settings::SetInt("Score7", 15200);
  Show("CanvasGlobal/MenuPlay", 0.1f);
  EXPECT_EQ(TextAt("CanvasGlobal/MenuPlay/Image/BestScore").text, "Best score:15200");
}

TEST_F(HudTest, TimeTurnsRedInTheLastThirtySecondsAndWarnsOnce) {
  RunSeconds(31.0f);  // the warning needs 30 s of game time since the label was shown
  lm().limitType = LIMIT::TIME;
  lm().gameStatus(GameState::Playing);
  // One second above the warning range, so the label must still have its normal colours; 30 is the
  // first value that turns it red.
  lm().Limit = 31;
  RunFrames(1);
  engine::Text& limit = TextAt(kLimit);
  EXPECT_EQ(limit.text, "00:31");
  EXPECT_TRUE(Same(limit.color(), Counter_::kNormalText));
  EXPECT_TRUE(Same(limit.outlineColor, Counter_::kNormalOutline));
  // Empties the sound record, so the check further down sees just what the warning plays.
  TakeSounds();
  lm().Limit = 30;
  // Three frames pass at 30 seconds, yet a single "timeOut" is expected: the warning does not
  // repeat from frame to frame.
  RunFrames(3);
  EXPECT_EQ(limit.text, "00:30");
  EXPECT_TRUE(Same(limit.color(), Counter_::kWarningText));
  EXPECT_TRUE(Same(limit.outlineColor, Counter_::kWarningOutline));
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"timeOut"}));
  // 65 seconds split into 1 minute and 5 seconds, both padded to two digits.
  lm().Limit = 65;
  RunFrames(1);
  EXPECT_EQ(limit.text, "01:05");
}

TEST_F(HudTest, MovesKeepTheirColoursFromFiveDown) {
  lm().limitType = LIMIT::MOVES;
  lm().gameStatus(GameState::Playing);
  engine::Text& limit = TextAt(kLimit);
  lm().Limit = 5;
  // The warning colour is set by hand to show what the counter does with it: at 5 moves it leaves
  // the colour alone, at 6 it puts the normal one back.
  limit.color(Counter_::kWarningText);
  RunFrames(1);
  EXPECT_EQ(limit.text, "5");
  EXPECT_TRUE(Same(limit.color(), Counter_::kWarningText));
  lm().Limit = 6;
  RunFrames(1);
  EXPECT_TRUE(Same(limit.color(), Counter_::kNormalText));
}

TEST_F(HudTest, GoalIconsTickDoneGoalsAndCrossOpenOnesWhenLost) {
  // Level 2 collects 20 of Item1 and 15 of Item3.
  world().EnableDisplay({540, 960});
  auto* group = Object("Canvas/Panel/TargetsGroup").GetComponent<TargetsGroup>();
  ASSERT_EQ(group->icons.size(), 2u);
  ASSERT_EQ(lm().targetObject.size(), 2u);
  lm().gameStatus(GameState::Playing);
  // Three more than the 20 asked for, so a goal that was overshot must count as done too.
  lm().targetObject[0].countCollected = 23;
  RunFrames(3);  // laid out, then followed by the flight targets
  TargetIcon& done = *group->icons[0];
  TargetIcon& open = *group->icons[1];
  // A done goal swaps its number for the tick, picture 0 of checkUncheck; an open goal keeps its
  // number and shows no mark while the level is being played.
  EXPECT_TRUE(done.checkObject->gameObject().activeSelf());
  EXPECT_EQ(done.checkObject->sprite, done.checkUncheck[0]);
  EXPECT_FALSE(done.textObj->gameObject().activeSelf());
  EXPECT_FALSE(open.checkObject->gameObject().activeSelf());
  EXPECT_EQ(open.textObj->text, "15");
  // Collected pieces fly to the world point under the icon.
  engine::GameObject* flight = lm().targetObject[1].guiObj.get();
  ASSERT_NE(flight, nullptr);
  const engine::Vector3 onScreen =
      engine::Camera::main()->WorldToScreenPoint(flight->transform().position());
  // Screen y counts from the top here, so a small value means high up on the 960 pixel screen.
  EXPECT_LT(onScreen.y, 300.0f) << "the goal row is at the top of the screen";
  // 270 is half of the 540 pixel width.
  EXPECT_GT(onScreen.x, 270.0f) << "the second of two icons is right of the centre";
  lm().gameStatus(GameState::GameOver);
  RunFrames(1);
  // Losing turns the open goal's mark into picture 1, the cross, while the goal already met keeps
  // its tick.
  EXPECT_EQ(open.checkObject->sprite, open.checkUncheck[1]);
  EXPECT_EQ(done.checkObject->sprite, done.checkUncheck[0]);
}

TEST_F(HudTest, BackgroundPicksThePictureOfTheLevelsGroup) {
  Background& background = *Object("Canvas/Background").GetComponent<Background>();
  ASSERT_EQ(background.pictures.size(), 3u);
  struct Case {
    int level, picture;
  };
  // Level 20 is the last with picture 0 and 21 the first with picture 1. Levels 61 and 200 both
  // get 2, the highest index of the three pictures, so a high level must not run past the list.
  for (const Case& c : {Case{1, 0}, Case{20, 0}, Case{21, 1}, Case{61, 2}, Case{200, 2}})
    EXPECT_EQ(background.PictureIndex(c.level), c.picture) << "level " << c.level;
}

TEST_F(HudTest, ScoreBarPlacesTheStarMarksByWholePercentages) {
  auto& bar = *ProgressBarScript::Instance;
  bar.GetComponent<engine::RectTransform>()->SetSize({300.0f, 26.0f});
  lm().star1 = 1000;
  lm().star2 = 2500;
  lm().star3 = 4000;
  bar.InitBar();
  // Marks are placed from the middle of the bar. 1000 of 4000 is 25 percent, 75 of the 300 units,
  // less half the width of 150: -75.
  EXPECT_FLOAT_EQ(bar.stars[0]->transform().localPosition().x, -75.0f);
  // 2500 of 4000 is 62.5 percent, cut to 62: 186 units less 150 is 36. Without the cut it would be
  // 37.5.
  EXPECT_FLOAT_EQ(bar.stars[1]->transform().localPosition().x, 36.0f);
  EXPECT_FALSE(bar.stars[0]->transform().GetChild(0)->gameObject().activeSelf());
  // The fill is held at 1 however far the score goes beyond the third star.
  bar.UpdateDisplay(2.0f);  // twice the three-star score
  EXPECT_FLOAT_EQ(bar.fill(), 1.0f);
  // IsFull changes what it reports on: answering true also empties the bar. The fill is therefore
  // 0 right after it and a second call answers false, so these lines cannot change places.
  EXPECT_TRUE(bar.IsFull());
  EXPECT_FLOAT_EQ(bar.fill(), 0.0f);
  EXPECT_FALSE(bar.IsFull());
}

TEST_F(HudTest, ScoreBarStarMarksKeepTheirPlacesThroughTheNextLayout) {
  // The first level of a run: the marks are placed before the bar's canvas was laid out; the
  // layout that follows must not put them back where the template has them.
  auto& bar = *ProgressBarScript::Instance;
  // Written straight to sizeDelta, without SetSize, to keep the bar in its state from before the
  // first layout.
  bar.GetComponent<engine::RectTransform>()->sizeDelta = {300.0f, 26.0f};
  lm().star1 = 1000;
  lm().star2 = 2500;
  lm().star3 = 4000;
  bar.InitBar();
  // The layout runs in these frames; the marks must still be where the same star scores put them
  // in the test above.
  RunFrames(2);
  EXPECT_FLOAT_EQ(bar.stars[0]->transform().localPosition().x, -75.0f);
  EXPECT_FLOAT_EQ(bar.stars[1]->transform().localPosition().x, 36.0f);
}

TEST_F(HudTest, TargetsPopupMergesTwoEqualIngredientGoalsIntoOneCentredPicture) {
  lm().target = Target::INGREDIENT;
  // The goals are set before the popup is shown, since it merges and arranges them as it opens.
  lm().ingrCountTarget = {2, 3};
  lm().ingrTarget = {Ingredients::Ingredient1, Ingredients::Ingredient1};
  lm().targetBlocks = 0;
  Show("Canvas/PrePlay", 0.1f);
  // The merge is written back to the level engine: 2 and 3 become 5 in the first slot, and the
  // second is left with 0 and None.
  EXPECT_EQ(lm().ingrCountTarget, (std::array<int, 2>{5, 0}));
  EXPECT_EQ(lm().ingrTarget[1], Ingredients::None);
  EXPECT_TRUE(IsShown("Canvas/PrePlay/Image/Ingr"));
  EXPECT_TRUE(IsShown("Canvas/PrePlay/Image/Ingr/Ingr1"));
  EXPECT_FALSE(IsShown("Canvas/PrePlay/Image/Ingr/Ingr2"));
  // A single picture sits in the middle at 0; with two goals the first one moves left to -74.37,
  // as the next test checks.
  EXPECT_FLOAT_EQ(Object("Canvas/PrePlay/Image/Ingr/Ingr1").transform().localPosition().x, 0.0f);
  auto* picture =
      Object("Canvas/PrePlay/Image/Ingr/Ingr1").GetComponentInChildren<engine::Image>(true);
  EXPECT_EQ(picture->sprite.name(), "ingredient1");
}

TEST_F(HudTest, TargetsPopupKeepsTwoDifferentCollectGoals) {
  lm().target = Target::COLLECT;
  lm().ingrCountTarget = {20, 15};
  lm().collectItems = {CollectItems::Item2, CollectItems::Item4};
  lm().targetBlocks = 0;
  Show("Canvas/PrePlay", 0.1f);
  // The items differ, so the counts must not be added up and both pictures stay.
  EXPECT_EQ(lm().ingrCountTarget, (std::array<int, 2>{20, 15}));
  EXPECT_TRUE(IsShown("Canvas/PrePlay/Image/Ingr/Ingr2"));
  EXPECT_FLOAT_EQ(Object("Canvas/PrePlay/Image/Ingr/Ingr1").transform().localPosition().x, -74.37f);
}

TEST_F(HudTest, KeepUIInScreenMovesAPopupBackInsideTheScreen) {
  world().EnableDisplay({540, 960});
  engine::GameObject* canvasObj = engine::GameObject::Create("Probe");
  canvasObj->AddComponent<engine::Canvas>();  // one canvas unit per pixel
  struct Case {
    float centre, moved;  // screen x of the centre before and after, in pixels
  };
  // Width 100: 10 px from the left edge moves to 50; 10 px from the right edge moves to
  // 540 - 100 / 3; well inside stays.
  for (const Case& c :
       {Case{10.0f, 50.0f}, Case{530.0f, 540.0f - 100.0f / 3.0f}, Case{200.0f, 200.0f}}) {
    engine::GameObject* popup = engine::GameObject::Create("Popup", canvasObj);
    // Kept inactive while it is put together, so that KeepUIInScreen first wakes with the size and
    // position already set.
    popup->SetActive(false);
    auto* rect = popup->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {100.0f, 100.0f};
    // The anchored position counts from the middle of the 540 pixel screen: a centre at 10 becomes
    // 10 - 270 = -260. The check below adds the 270 back.
    rect->anchoredPosition = {c.centre - 270.0f, 0.0f};
    popup->AddComponent<KeepUIInScreen>();
    popup->SetActive(true);
    // Brings the layout up to date at once, so the position can be read without running a frame.
    engine::Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(rect->anchoredPosition.x + 270.0f, c.moved, 0.01f) << "centre at " << c.centre;
    engine::Destroy(popup);
  }
}

}  // namespace

namespace {

// A counter object named `name` under the level screen's top bar, with its text.
engine::Text& MakeCounter(const std::string& name) {
  // Counter_ picks what to show by the object's name, so the name is given at creation and
  // Counter_ is added last, when the Text it writes to is there. "untouched" gives away a name it
  // does not know.
  engine::GameObject* obj =
      engine::GameObject::Create(name, engine::GameObject::Find("Canvas/Panel"));
  obj->AddComponent<engine::RectTransform>();
  auto* text = obj->AddComponent<engine::Text>();
  text->text = "untouched";
  obj->AddComponent<Counter_>();
  return *text;
}

TEST_F(HudTest, CountersShowWhatTheirNameSelects) {
  lm().targetBlocks = 7;
  lm().ingrCountTarget = {3, 4};
  lm().star1 = 900;
  LevelManager::Score = 1234;
  GamState::G_Gems = 55;
  InitScript::lifes(4);
  struct Case {
    std::string name, shown;
  };
  // "Other" selects nothing and must keep its text. The order matters too, because the check of
  // completeNum below picks a row by its index.
  const std::vector<Case> cases = {
      {"Score", "1234"},      {"TargetBlocks", "7"}, {"TargetIngr1", "3"}, {"TargetIngr2", "4"},
      {"TargetScore", "900"}, {"Lifes", "4"},        {"Gems", "55"},       {"Level", "2"},
      {"CompleteLevel", "2"}, {"Other", "untouched"}};
  std::vector<engine::Text*> texts;
  for (const Case& c : cases) texts.push_back(&MakeCounter(c.name));
  RunFrames(2);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(texts[i]->text, cases[i].shown) << cases[i].name;
  // Index 8 is the "CompleteLevel" row; a case added before it shifts this number.
  auto* complete = texts[8]->GetComponent<Counter_>();
  EXPECT_EQ(complete->completeNum, 2) << "the complete popup reports this level";
}

TEST_F(HudTest, GoalSentenceFollowsTheLevelsGoal) {
  engine::Text& sentence = MakeCounter("TargetDescription1");
  Counter_& counter = *sentence.GetComponent<Counter_>();
  // The sentences are listed in the order score, blocks, ingredient, collect. In the score
  // sentence both "%n" must be replaced by star1, not just the first.
  counter.targetDiscriptions = {"Get %n points, %n!", "blocks", "ingredients", "collect"};
  lm().star1 = 3000;
  struct Case {
    Target target;
    std::string shown;
  };
  for (const Case& c :
       {Case{Target::SCORE, "Get 3000 points, 3000!"}, Case{Target::BLOCKS, "blocks"},
        Case{Target::INGREDIENT, "ingredients"}, Case{Target::COLLECT, "collect"}}) {
    lm().target = c.target;
    // One frame is enough, because the sentence follows a goal that changes while the counter is
    // running.
    RunFrames(1);
    EXPECT_EQ(sentence.text, c.shown);
  }
}

TEST_F(HudTest, BackgroundShowsThePictureOfTheCurrentLevel) {
  engine::GameObject& holder = Object("Canvas/Background");
  auto* sprite = holder.GetComponent<engine::SpriteRenderer>();
  for (int level : {61, 200}) {
    lm().currentLevel = level;
    // The picture is chosen when the object is switched on. It is on already, so it has to go off
    // first for the new level to be picked up.
    holder.SetActive(false);
    holder.SetActive(true);
    EXPECT_EQ(sprite->sprite.name(), "level_background_2") << "level " << level;
  }
}

TEST_F(HudTest, ContinueOfferMarksTheGoalsAlreadyMet) {
  struct Case {
    Target target;
    int score, blocks;
    std::array<int, 2> counts;
    bool row1, row2;
  };
  lm().star1 = 1000;
  const std::string marks = "CanvasGlobal/PreFailed/Banner/Targets/";
  // Row 1 compares the score with star1, and reaching it exactly is enough: 999 fails, 1000
  // passes. Row 2 is the level's own goal: the score again, no blocks left, or both counts at zero
  // or below. So {0, -2} counts as met and {1, 0} does not.
  for (const Case& c : {Case{Target::SCORE, 999, 0, {0, 0}, false, false},
                        Case{Target::SCORE, 1000, 0, {0, 0}, true, true},
                        Case{Target::BLOCKS, 0, 0, {0, 0}, false, true},
                        Case{Target::BLOCKS, 2000, 1, {0, 0}, true, false},
                        Case{Target::COLLECT, 0, 0, {0, -2}, false, true},
                        Case{Target::INGREDIENT, 0, 0, {1, 0}, false, false}}) {
    lm().target = c.target;
    LevelManager::Score = c.score;
    lm().targetBlocks = c.blocks;
    lm().ingrCountTarget = c.counts;
    Object("CanvasGlobal/PreFailed").GetComponent<PreFailed>()->SetTargets();
    // The tick and the cross of a row are separate objects, so both are checked: exactly one of
    // the two may show.
    EXPECT_EQ(IsShown(marks + "TargetCheck1"), c.row1);
    EXPECT_EQ(IsShown(marks + "TargetUnCheck1"), !c.row1);
    EXPECT_EQ(IsShown(marks + "TargetCheck2"), c.row2);
    EXPECT_EQ(IsShown(marks + "TargetUnCheck2"), !c.row2);
  }
}

}  // namespace

}  // namespace prismdrop
