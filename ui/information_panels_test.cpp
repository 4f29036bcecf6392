// The information panels: how to play over the settings and the level popup, a boost's words
// from its "i" badge or a long press on its icon, and the privacy page or address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gam_state.h"
#include "economy/boost_icon.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/button.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"
#include "engine/graphics/ui_input.h"
#include "ui/boost_info.h"
#include "ui/privacy_policy.h"
#include "ui/ui_test_fixture.h"

namespace prismdrop {

namespace {

class InformationPanelsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadGameAtLevel(1);
    // The session starts from idle because menus open from that state; tests that need another
    // state set it themselves.
    GamState::setState(State("S_IDLE"));
  }
  // The screen point at the centre of the UI element at `path`, as a finger would press it.
  engine::Vector2 ScreenCentre(const std::string& path) {
    const engine::Graphic* graphic = Object(path).GetComponent<engine::Image>();
    // The position comes from the list of things actually drawn, not from the object tree, so a
    // hidden element is not found.
    for (const engine::UiDrawItem& item : engine::CollectUi(engine::ScreenSize(), false)) {
      if (item.graphic != graphic) continue;
      const engine::Vector2 view =
          item.localToView.TransformPoint(graphic->rectTransform()->rect().center());
      // View pixels count up from the bottom and touches down from the top, so y is turned over:
      // on a 960 pixel screen, 900 becomes 60.
      return {view.x, static_cast<float>(engine::ScreenSize().height) - view.y};
    }
    // Marks the test as failed but lets it run on with the point (0, 0).
    ADD_FAILURE() << path << " is not drawn";
    return {};
  }
  // A finger held on the element at `path` for `seconds`, then lifted.
  void Hold(const std::string& path, float seconds) {
    // Worked out once, before the press. The finger is lifted at the same spot even if a panel has
    // opened over the element by then, which is the case the long press tests are after.
    const engine::Vector2 at = ScreenCentre(path);
    world().TouchDown(at);
    RunSeconds(seconds);
    world().TouchUp(at);
    RunFrames(2);
  }
  std::string Words() {
    return Object("CanvasGlobal/BoostInfo/Image/Words").GetComponent<engine::Text>()->text;
  }
  std::string Title() {
    return Object("CanvasGlobal/BoostInfo/Image/Title").GetComponent<engine::Text>()->text;
  }
};

TEST_F(InformationPanelsTest, HowToPlayOpensOverItsPanelAndClosesBackToIt) {
  struct Case {
    const char* panel;
    const char* button;
    const char* session;  // the session state the panel is open in
  };
  // The level popup is open in the idle state and the settings in the menu state, so closing how
  // to play must go back to the right one of the two and not to a fixed state.
  for (const Case c : {Case{"CanvasGlobal/Settings", "Image/HowToPlay", "S_MENU"},
                       Case{"CanvasGlobal/MenuPlay", "Image/Help", "S_IDLE"}}) {
    SCOPED_TRACE(c.panel);
    GamState::setState(State(c.session));
    Show(c.panel);
    // Goes through the button's own press, so the link between button and panel in the scene is
    // tested too.
    Object(std::string(c.panel) + "/" + c.button).GetComponent<engine::Button>()->Press();
    RunSeconds(0.5f);
    EXPECT_TRUE(IsShown("CanvasGlobal/Tutorial"));
    EXPECT_TRUE(IsShown(c.panel)) << "the panel stays open beneath";
    Call("CanvasGlobal/Tutorial", "CloseMenu");
    EXPECT_FALSE(IsShown("CanvasGlobal/Tutorial"));
    EXPECT_TRUE(IsShown(c.panel)) << "closing goes back to where it was opened";
    EXPECT_EQ(GamState::getState(), State(c.session)) << "still in the panel's own state";

    // Back closes the top-most panel only, then the one beneath.
    Object(std::string(c.panel) + "/" + c.button).GetComponent<engine::Button>()->Press();
    RunSeconds(0.5f);
    world().PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(IsShown("CanvasGlobal/Tutorial"));
    EXPECT_TRUE(IsShown(c.panel));
    // The first Escape was used up by the top panel, so it takes a second one to reach the panel
    // beneath.
    world().PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(IsShown(c.panel));
    EXPECT_EQ(GamState::getState(), State("S_IDLE")) << "the last menu closed";
    // Both presses closed something, so neither may also count as a request to leave the game.
    EXPECT_FALSE(engine::Application::isQuitRequested());
  }
}

TEST_F(InformationPanelsTest, HowToPlaysNextAndBackPageOnWithoutClosingIt) {
  Show("CanvasGlobal/Tutorial");
  const auto* picture = Object("CanvasGlobal/Tutorial/Image/Picture").GetComponent<engine::Image>();
  // A copy of the path, since the picture's sprite changes when the page is turned.
  const std::string first = picture->sprite.path;
  Object("CanvasGlobal/Tutorial/Image/Next").GetComponent<engine::Button>()->Press();
  RunFrames(1);
  EXPECT_TRUE(IsShown("CanvasGlobal/Tutorial")) << "Next pages on; it does not close the panel";
  EXPECT_NE(picture->sprite.path, first);
  Object("CanvasGlobal/Tutorial/Image/Back").GetComponent<engine::Button>()->Press();
  RunFrames(1);
  EXPECT_TRUE(IsShown("CanvasGlobal/Tutorial"));
  // Next and then Back must end on the same picture, so the two buttons undo each other.
  EXPECT_EQ(picture->sprite.path, first);
}

TEST_F(InformationPanelsTest, TheInfoBadgeOpensTheWordsOfItsOwnBoost) {
  Show("CanvasGlobal/MenuPlay");
  struct Case {
    const char* icon;
    const char* title;
  };
  for (const Case c :
       {Case{"Boost1", "Colour bomb"}, Case{"Boost2", "Stripes"}, Case{"Boost3", "Package"}}) {
    Object(std::string("CanvasGlobal/MenuPlay/Image/") + c.icon + "/Info")
        .GetComponent<engine::Button>()
        ->Press();
    RunSeconds(0.5f);
    ASSERT_TRUE(IsShown("CanvasGlobal/BoostInfo")) << c.icon;
    EXPECT_EQ(Title(), c.title);
    // The wording itself is left open; a boost just has to have some.
    EXPECT_NE(Words(), "");
    // Closed before the next round, so the check there cannot pass on a panel still open from this
    // one.
    Call("CanvasGlobal/BoostInfo", "CloseMenu");
    EXPECT_TRUE(IsShown("CanvasGlobal/MenuPlay"));
  }
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop")) << "reading about a boost buys nothing";
}

TEST_F(InformationPanelsTest, HoldingAnIconOpensItsWordsAndTheReleaseDoesNotTapIt) {
  // With none in stock, a tap has a visible result, the shop, which tells a tap from a long press
  // below.
  GamState::Item_Stripes = 0;  // a tap on the icon would open the boost shop
  Show("CanvasGlobal/MenuPlay");
  Hold("CanvasGlobal/MenuPlay/Image/Boost2", 0.2f);
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostInfo")) << "a short press is a tap";
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostShop")) << "the tap itself is the icon's own";
  // The shop has to go before the second hold, or it would lie over the icon.
  Call("CanvasGlobal/BoostShop", "CloseMenu");

  // 0.2 seconds counted as a tap and 0.8 as a long press, so the limit lies between them.
  Hold("CanvasGlobal/MenuPlay/Image/Boost2", 0.8f);
  EXPECT_TRUE(IsShown("CanvasGlobal/BoostInfo"));
  EXPECT_EQ(Title(), "Stripes");
  EXPECT_FALSE(IsShown("CanvasGlobal/BoostShop")) << "the release landed on the words";
}

TEST_F(InformationPanelsTest, ABoostsWordsDuringPlayPauseTheLevelUntilClosed) {
  lm().limitType = LIMIT::MOVES;
  lm().Limit = 10;
  // The level has to be running, because the test is about the pause the words cause and the
  // return to play.
  lm().gameStatus(GameState::Playing);
  lm().Level->SetActive(true);
  RunFrames(2);
  Hold("Canvas/Boosts/Strip/Bomb", 0.8f);
  ASSERT_TRUE(IsShown("CanvasGlobal/BoostInfo"));
  EXPECT_EQ(Title(), "Bomb");
  EXPECT_EQ(lm().gameStatus(), GameState::Pause);
  // Game time stands still along with the level's status; closing the words must bring both back.
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_EQ(lm().ActivatedBoost(), BoostType::None) << "holding the icon armed nothing";
  Call("CanvasGlobal/BoostInfo", "CloseMenu");
  EXPECT_EQ(lm().gameStatus(), GameState::Playing);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(InformationPanelsTest, ThePrivacyButtonOpensTheAddressOrElseTheGamesOwnPage) {
  std::vector<std::string> opened;
  bool browserStarts = true;
  // The opener notes the address and answers whether a browser started. It holds browserStarts by
  // reference, so changing the variable later changes the answer without a new opener.
  engine::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return browserStarts;
  });
  auto* button = Object("CanvasGlobal").AddComponent<PrivacyPolicy>();
  button->url = "https://example.org/privacy";
  button->PolicyButton();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
  EXPECT_FALSE(IsShown("CanvasGlobal/PrivacyPage"));

  // The address is still tried first; the page opens because the opener answers false.
  browserStarts = false;  // no browser: the page in the game instead
  button->PolicyButton();
  EXPECT_TRUE(IsShown("CanvasGlobal/PrivacyPage"));
  Call("CanvasGlobal/PrivacyPage", "CloseMenu");
  EXPECT_EQ(GamState::getState(), State("S_IDLE"));

  button->url.clear();
  button->PolicyButton();
  // One call succeeded and one failed, which makes two; the press without an address must not add
  // a third.
  EXPECT_EQ(opened.size(), 2u) << "no address, no browser";
  ASSERT_TRUE(IsShown("CanvasGlobal/PrivacyPage"));
  EXPECT_EQ(GamState::getState(), State("S_MENU"));
  const std::string folder =
      Object("CanvasGlobal/PrivacyPage/Image/Folder").GetComponent<engine::Text>()->text;
  // The page breaks the folder into lines to fit, so the line breaks are taken out before it is
  // compared with the real one.
  std::string joined;
  for (char ch : folder)
    if (ch != '\n') joined += ch;
  EXPECT_EQ(joined, engine::Settings::DataDir().string()) << "the page names this device's folder";
  // The opener refers to variables of this test, so it must be removed before they go out of
  // scope.
  engine::Application::SetUrlOpener({});
}

TEST(FolderLines, BreaksLongFoldersBeforeASlash) {
  struct Case {
    const char* path;
    std::size_t width;
    const char* lines;
  };
  // With width 20, "/home/player/.local" is 19 characters and "/share" would make 25, so the break
  // comes before it. A part longer than the width, like the 22 characters in the third case, gets
  // a line of its own and is not cut.
  for (const Case c :
       {Case{"/data/app", 20, "/data/app"},
        Case{"/home/player/.local/share/prismdrop", 20, "/home/player/.local\n/share/prismdrop"},
        Case{"/a/averyveryverylongname/b", 8, "/a\n/averyveryverylongname\n/b"},
        Case{"", 10, ""}}) {
    EXPECT_EQ(FolderLines(c.path, c.width), c.lines) << c.path;
  }
}

}  // namespace

}  // namespace prismdrop
