// UI layout, canvas scaling, hit testing and button clicks by injected touches; the start scene.
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/graphics/button.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/graphics_test_fixture.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"

namespace engine {
namespace {

using testing_support::GraphicsTest;

// The expected values fit a reference of 540 x 960, which the test leaves to the scaler's default.
// For 1080 x 960 the width ratio is 2 and the height ratio 1, so match 0 gives 2, match 1 gives 1
// and match 0.5 gives 2^0.5 * 1^0.5 = 1.41421.
TEST(CanvasScalerTest, ScaleFollowsTheMatchedAxis) {
  const struct {
    PixelSize screen;
    float match;
    float expected;
  } cases[] = {
      {{540, 960}, 0.5f, 1.0f},      {{1080, 1920}, 0.5f, 2.0f},
      {{1080, 960}, 0.0f, 2.0f},      // width only
      {{1080, 960}, 1.0f, 1.0f},      // height only
      {{1080, 960}, 0.5f, 1.41421f},  // logarithmic blend: sqrt(2 * 1)
  };
  for (const auto& c : cases) {
    CanvasScaler scaler;
    scaler.matchWidthOrHeight = c.match;
    EXPECT_NEAR(scaler.ScaleFor(c.screen), c.expected, 1e-4)
        << c.screen.width << "x" << c.screen.height;
  }
}

// Builds small canvases and drives them through injected touches and whole frames, so hit testing
// and dispatch run as they do in the game. The tests count on a 540 x 960 screen unless they
// attach another: canvas point (x, y) is then screen point (270 + x, 480 - y).
class UiTest : public GraphicsTest {
 protected:
  GameObject* MakeCanvas() {
    GameObject* obj = GameObject::Create("Canvas");
    obj->AddComponent<Canvas>();
    auto* scaler = obj->AddComponent<CanvasScaler>();
    // Matches the screen size the tests assume, so one canvas unit is one pixel and tap positions
    // can be worked out by hand.
    scaler->referenceResolution = {540, 960};
    return obj;
  }
  // A button of 200 x 100 canvas units with its centre at `at` from the canvas centre.
  Button* MakeButton(GameObject* parent, const char* name, Vector2 at) {
    GameObject* obj = GameObject::Create(name, parent);
    auto* rt = obj->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = {200, 100};
    // The image is what a raycast hits; ButtonFor then finds the button on the same object.
    // Without a graphic the button could not be tapped.
    obj->AddComponent<Image>()->sprite = "white";
    return obj->AddComponent<Button>();
  }
  void Tap(Vector2 screen) { Tap(screen, screen); }
  // Press and release each get a frame of their own, so Dispatch sees the touch begin in one and
  // end in the next.
  void Tap(Vector2 down, Vector2 up) {
    Input::InjectTouchDown(0, down);
    RunFrames(1);
    Input::InjectTouchUp(0, up);
    RunFrames(1);
  }
};

TEST_F(UiTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
  GameObject* canvas = MakeCanvas();
  GameObject* panel = GameObject::Create("Panel", canvas);
  auto* rt = panel->AddComponent<RectTransform>();
  rt->anchorMin = {0, 1};  // top-left corner of the canvas
  // With both anchors at one point, sizeDelta is the size itself: 100 x 50.
  rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  rt->anchoredPosition = {10, -20};
  rt->sizeDelta = {100, 50};
  GameObject* fill = GameObject::Create("Fill", panel);
  auto* stretched = fill->AddComponent<RectTransform>();
  stretched->StretchToParent();
  // On a stretched element sizeDelta is added to the parent's size: 100 - 20 = 80 and 50 - 10 =
  // 40.
  stretched->sizeDelta = {-20, -10};  // 10 and 5 units of padding on each side
  Canvas::ForceUpdateCanvases();
  // The canvas is 540 x 960 units centred on its origin: the panel's pivot is at (-260, 460).
  EXPECT_FLOAT_EQ(panel->transform().localPosition().x, -270 + 10);
  EXPECT_FLOAT_EQ(panel->transform().localPosition().y, 480 - 20);
  // The rectangle is measured from the pivot. With the pivot at the top left it reaches 100 to the
  // right and 50 down, hence y = -50.
  EXPECT_EQ(rt->rect(), Rect(0, -50, 100, 50));
  EXPECT_EQ(stretched->rect(), Rect(-40, -20, 80, 40));
  // The fill's pivot is its centre, and the panel's centre lies 50 right of and 25 below the
  // panel's own top-left pivot.
  EXPECT_FLOAT_EQ(fill->transform().localPosition().x, 50);
  EXPECT_FLOAT_EQ(fill->transform().localPosition().y, -25);
}

TEST_F(UiTest, MovingAnElementByItsTransformKeepsTheMove) {
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton(canvas, "B", {0, 0});
  auto* rt = b->GetComponent<RectTransform>();
  ASSERT_NE(rt, nullptr);
  Canvas::ForceUpdateCanvases();
  // The button has already been laid out at (0, 0). The next layout must carry this move into
  // anchoredPosition instead of putting the old place back.
  b->transform().localPosition({30, 40, 0});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(rt->anchoredPosition, Vector2(30, 40));
  EXPECT_EQ(b->transform().localPosition(), Vector3(30, 40, 0));
}

TEST_F(UiTest, TapOnAButtonClicksItOnce) {
  GameObject* canvas = MakeCanvas();
  Button* play = MakeButton(canvas, "Play", {0, -200});
  int clicks = 0;
  play->onClick.Subscribe([&clicks] { ++clicks; });
  // Canvas (0, -200) is screen (270, 680).
  Tap({270, 680});
  EXPECT_EQ(clicks, 1);
  // The button reaches 100 x 50 from its centre, so an offset of 95 x 45 is still inside.
  Tap({270 + 95, 680 + 45});  // inside, near the corner
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, TapsThatMissOrLeaveTheButtonDoNotClick) {
  GameObject* canvas = MakeCanvas();
  Button* play = MakeButton(canvas, "Play", {0, 0});
  int clicks = 0;
  play->onClick.Subscribe([&clicks] { ++clicks; });
  // The half width is 100, so 105 misses by 5 pixels.
  Tap({270 + 105, 480});              // just outside
  Tap({270, 480}, {270, 480 + 200});  // pressed on it, released elsewhere
  // The press found no button, so the finger has no entry to click when it is released over one.
  Tap({270, 480 + 200}, {270, 480});  // pressed elsewhere, released on it
  EXPECT_EQ(clicks, 0);
  // The image still catches the touch, but ButtonFor returns null for it.
  play->interactable = false;
  Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  play->interactable = true;
  // An inactive object is not collected at all, so the touch finds nothing there.
  play->gameObject().SetActive(false);
  Tap({270, 480});
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, TheTopmostElementTakesTheTouch) {
  GameObject* canvas = MakeCanvas();
  Button* below = MakeButton(canvas, "Below", {0, 0});
  Button* above = MakeButton(canvas, "Above", {50, 0});
  int belowClicks = 0;
  int aboveClicks = 0;
  below->onClick.Subscribe([&] { ++belowClicks; });
  above->onClick.Subscribe([&] { ++aboveClicks; });
  // In canvas units this is x = 20, where "Below" spans -100 to 100 and "Above" spans -50 to 150.
  // At x = -80 only "Below" remains.
  Tap({270 + 20, 480});  // both cover it; "Above" comes later in the hierarchy
  Tap({270 - 80, 480});  // only "Below"
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(UiTest, PressTintsTheButtonAndAFailingHandlerIsLogged) {
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton(canvas, "B", {0, 0});
  auto* image = b->GetComponent<Image>();
  Input::InjectTouchDown(0, {270, 480});
  RunFrames(1);
  EXPECT_TRUE(b->isPressed());
  EXPECT_EQ(image->tint(), b->pressedColor);
  // Subscribed while the button is held, so the handler runs on the release below. Its exception
  // has to end up in the log and must not keep the next handler from running.
  b->onClick.Subscribe([] { throw std::runtime_error("boom"); });
  int later = 0;
  b->onClick.Subscribe([&later] { ++later; });
  LogCapture log;
  Input::InjectTouchUp(0, {270, 480});
  RunFrames(1);
  EXPECT_FALSE(b->isPressed());
  // Dispatch lifts the press before it calls the handlers, so the tint is back to normal even
  // though one of them throws.
  EXPECT_EQ(image->tint(), b->normalColor);
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_EQ(later, 1);
}

TEST_F(UiTest, PointerOverUiCountsOnlyRaycastTargets) {
  GameObject* canvas = MakeCanvas();
  MakeButton(canvas, "B", {0, 0});
  GameObject* label = GameObject::Create("Label", canvas);
  label->AddComponent<RectTransform>()->anchoredPosition = {0, 300};
  label->AddComponent<Text>()->text = "Score";  // texts do not catch the pointer by default
  EXPECT_TRUE(UiInput::IsPointerOverUI(Vector2{270, 480}));
  // The label's centre, canvas (0, 300), is screen (270, 180). The last point has no element under
  // it, which shows that the bare canvas does not count as UI.
  EXPECT_FALSE(UiInput::IsPointerOverUI(Vector2{270, 180}));
  EXPECT_FALSE(UiInput::IsPointerOverUI(Vector2{20, 20}));
}

TEST_F(UiTest, ScaledCanvasHitsTheScaledRectangle) {
  display_ = std::make_unique<OffscreenDisplay>(PixelSize{1080, 1920});
  Graphics::Attach(display_.get());
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton(canvas, "B", {0, -200});
  int clicks = 0;
  b->onClick.Subscribe([&clicks] { ++clicks; });
  // The centre is now (540, 960) and canvas (0, -200) lies at (540, 1360). Offsets of 190 and 90
  // stay within the half size of 200 x 100 pixels, and the next tap's 210 does not.
  Tap({540 + 190, 960 + 400 + 90});  // scale 2: the button spans 400 x 200 pixels
  Tap({540 + 210, 960 + 400});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ButtonCallsFromSceneDataReachTheirTarget) {
  RegisterGraphicsComponents(ComponentRegistry::Instance());
  // "Other" has no graphic, so no tap can hit it and its click can only come through the call on
  // "Go". "Go" sits in the middle of the screen, where the tap lands at any canvas scale.
  const auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Other", "components": [{"type": "RectTransform"}, {"type": "Button"}]},
      {"name": "Go", "components": [
        {"type": "RectTransform", "sizeDelta": [100, 100]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Canvas/Other", "method": "Press"},
                                       {"target": "Canvas/Missing", "method": "Press"}]}]}]}]})");
  ASSERT_TRUE(SceneManager::LoadSceneFromJson("buttons", scene));
  GameObject* otherObj = GameObject::Find("Canvas/Other");
  ASSERT_NE(otherObj, nullptr);
  Button* other = otherObj->GetComponent<Button>();
  ASSERT_NE(other, nullptr);
  int otherClicks = 0;
  other->onClick.Subscribe([&otherClicks] { ++otherClicks; });
  LogCapture log;
  Tap({270, 480});
  EXPECT_EQ(otherClicks, 1);
  // The second call names an object that is not in the scene; it is reported and the first call
  // still goes through.
  EXPECT_TRUE(log.Contains("no target object for Press"));
}

TEST_F(UiTest, StartSceneHasTitlePlayAndAHiddenLoadingChild) {
  SpriteLibrary::instance().SetReader(nullptr);  // the real pictures from assets/
  RegisterEngineComponents(ComponentRegistry::Instance());
  RegisterGraphicsComponents(ComponentRegistry::Instance());
  LogCapture log;
  ASSERT_TRUE(SceneManager::LoadScene("start"));
  RunFrames(2);
  // Game layers' components are not registered in this engine test; anything else must load.
  for (const LogLine& line : log.lines()) {
    if (line.level == LogLevel::Error) {
      // The one error let through is that of an unregistered component type, so a missing picture
      // logged as an error, for example, fails the test.
      EXPECT_NE(line.text.find("unknown component type"), std::string::npos) << line.text;
    }
  }
  GameObject* play = GameObject::Find("Play");
  ASSERT_NE(play, nullptr);
  EXPECT_NE(play->GetComponent<Button>(), nullptr);
  GameObject* loading = play->FindChild("Loading");
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->activeSelf());
  bool titled = false;
  // Only the last root object is searched, so the title has to be somewhere under it.
  for (Text* t : GameObject::RootObjects().back()->GetComponentsInChildren<Text>()) {
    titled = titled || t->text == "Prism Drop";
  }
  EXPECT_TRUE(titled);
  // The play button answers a tap where it is drawn.
  int clicks = 0;
  play->GetComponent<Button>()->onClick.Subscribe([&clicks] { ++clicks; });
  // Lays the canvas out so that the position read next is current.
  Canvas::ForceUpdateCanvases();
  const Vector3 centre = play->transform().position();  // offset from the screen centre, y up
  // Turns the y-up offset from the centre into a screen point: an offset of (0, -200) would be
  // (270, 680).
  Tap({270 + centre.x, 480 - centre.y});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
