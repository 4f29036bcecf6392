// The map camera: drag that follows the finger, glide, bounds, no drag over the interface.
#include "engine/graphics/camera.h"
#include "level/level_listener.h"
#include "map/map_test_fixture.h"

namespace prismdrop {

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::testing::TestWorld;

// Extends the map fixture for its world and stored stars, but most tests load only the small scene
// below, where nothing else moves the camera.
class MapCameraTest : public MapFixture {
 protected:
  // A camera and the controller alone, bounds 40 units wide and 60 high around the origin.
  void LoadCamera(const std::string& extra = "") {
    // `extra` is inserted inside the object list after the controller, so it must begin with a
    // comma. The view is 10 units high on 960 pixels, about 0.0104 units per pixel.
    const std::string json = R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"name": "MapCamera", "components": [{"type": "MapCamera", "Camera": "Main Camera",
        "Bounds": {"center": [0, 0], "size": [40, 60]}}]})" +
                             extra + "]}";
    ASSERT_TRUE(world_.LoadScene(json));
    world_.RunFrames(1);
  }
  static MapCamera& Controller() { return *TestWorld::Get("MapCamera").GetComponent<MapCamera>(); }
  static Vector3 CameraAt() { return TestWorld::Get("Main Camera").transform().position(); }
  // Depends on where the camera is now: the same pixel gives another world point once the map has
  // moved.
  static Vector3 WorldUnder(Vector2 screen) {
    return engine::Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 0});
  }
};

TEST_F(MapCameraTest, TheMapFollowsTheFingerExactly) {
  LoadCamera();
  const Vector2 start{270, 480};
  // The point taken hold of. It must stay under the finger after every step, not just at the end,
  // so that small errors cannot cancel out.
  const Vector3 grabbed = WorldUnder(start);
  world_.TouchDown(start);
  world_.RunFrames(1);
  for (int i = 1; i <= 5; ++i) {
    // Each step goes 10 pixels right and 25 up. After five the camera is about 1.3 units lower,
    // far from the bounds, so clamping cannot disturb the comparison.
    world_.TouchMove({270.0f + 10 * i, 480.0f - 25 * i});
    world_.RunFrames(1);
    const Vector3 under = WorldUnder({270.0f + 10 * i, 480.0f - 25 * i});
    EXPECT_NEAR(under.x, grabbed.x, 1e-3);
    EXPECT_NEAR(under.y, grabbed.y, 1e-3);
  }
  EXPECT_LT(CameraAt().y, 0.0f) << "pulling the map up shows what lies below";
  EXPECT_FLOAT_EQ(CameraAt().z, -10.0f);
}

TEST_F(MapCameraTest, ADragThatStartsOverTheInterfaceDoesNotMoveTheMap) {
  LoadCamera(R"(, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Button", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 200]},
        {"type": "Image"}, {"type": "Button"}]}]})");
  world_.TouchDown({270, 480});  // the centre of the screen, on the button
  world_.RunFrames(1);
  world_.TouchMove({270, 480 - 150});  // and off it
  world_.RunFrames(1);
  world_.TouchMove({270, 480 - 300});
  world_.RunFrames(1);
  world_.TouchUp({270, 480 - 300});
  // Enough frames for a glide to show: neither the drag nor any speed left from it may move the
  // map.
  world_.RunFrames(20);
  EXPECT_FLOAT_EQ(CameraAt().x, 0.0f);
  EXPECT_FLOAT_EQ(CameraAt().y, 0.0f);
}

TEST_F(MapCameraTest, AfterAFastDragTheMapGlidesAndSlowsDown) {
  LoadCamera();
  world_.TouchDown({270, 480});
  world_.RunFrames(1);
  world_.TouchMove({270, 420});  // 60 pixels up
  world_.RunFrames(1);
  world_.TouchUp({270, 420});
  world_.RunFrames(1);  // lift: no glide yet in this frame
  MapCamera& cam = Controller();
  ASSERT_FALSE(cam.touched);
  const float dt = 0.02f;
  // Taken after the lift, when deltaV still holds the last finger step, as releasing does not
  // reset it.
  Vector2 velocity = cam.deltaV;
  EXPECT_FLOAT_EQ(velocity.y, -60.0f) << "finger up: the view moves down";
  float y = CameraAt().y;
  for (int frame = 0; frame < 3; ++frame) {
    world_.RunFrames(1, dt);
    // Each frame keeps 0.8 of the speed: -60, -48, -38.4, -30.72. The camera steps are a thirtieth
    // of the reduced value, so the first is -1.6 and not -2.
    velocity = velocity * (1.0f - 10.0f * dt);
    EXPECT_NEAR(cam.deltaV.y, velocity.y, 1e-3);
    EXPECT_NEAR(CameraAt().y, y + velocity.y / 30.0f, 1e-4);
    y = CameraAt().y;
  }
}

TEST_F(MapCameraTest, BoundsKeepTheViewInsideAndANarrowMapPinsTheUpperLimit) {
  LoadCamera();
  MapCamera& cam = Controller();
  // Half the view's width: 5 * 540 / 960 = 2.8125 units. In bounds 40 wide the camera's x can
  // therefore reach 17.1875.
  const float halfWidth = 5.0f * 540.0f / 960.0f;
  cam.SetPosition({100, -100});
  EXPECT_FLOAT_EQ(CameraAt().x, 20.0f - halfWidth);
  EXPECT_FLOAT_EQ(CameraAt().y, -30.0f + 5.0f);
  // The limits now cross: x would have to be at least 0.8125 and at most -0.8125. The upper one
  // wins for every input, which pins the camera at (-0.8125, -2).
  cam.Bounds = {{0, 0}, {4, 6}};  // narrower and lower than the view
  for (Vector2 p : {Vector2{-50, -50}, Vector2{0, 0}, Vector2{50, 50}}) {
    const Vector2 clamped = cam.ApplyBounds(p);
    EXPECT_FLOAT_EQ(clamped.x, 2.0f - halfWidth);
    EXPECT_FLOAT_EQ(clamped.y, 3.0f - 5.0f);
  }
}

TEST_F(MapCameraTest, TheLevelEngineSwitchesAndPlacesTheMapCamera) {
  LoadCamera();
  // The controller registers itself in Awake, so loading the scene is enough.
  ASSERT_EQ(LevelListeners::count(), 1);
  Controller().SetPosition({10, 7});
  LevelListeners::Notify(&LevelListener::SetMapCameraX, 0.0f);
  EXPECT_FLOAT_EQ(CameraAt().x, 0.0f);
  EXPECT_FLOAT_EQ(CameraAt().y, 7.0f) << "keeps its height";
  // A disabled camera must stay registered, or the call that enables it again would not reach it.
  LevelListeners::Notify(&LevelListener::EnableMapCamera, false);
  EXPECT_FALSE(Controller().enabled());
  LevelListeners::Notify(&LevelListener::EnableMapCamera, true);
  EXPECT_TRUE(Controller().enabled());
  engine::Destroy(&TestWorld::Get("MapCamera"));
  // A frame is run so that the destruction has taken effect and OnDestroy has left the listener
  // list.
  world_.RunFrames(1);
  EXPECT_EQ(LevelListeners::count(), 0) << "a camera that is gone answers no more";
}

// Stars up to level 5 put the character on 6. The heights can match exactly only where the bounds
// leave room around that level; nearer the edge the camera would be clamped.
TEST_F(MapCameraTest, TheMapCentresTheCharacterWhenItIsShown) {
  for (int n = 1; n <= 5; ++n) StoreStars(n, 1);
  LoadMap();
  EXPECT_FLOAT_EQ(CameraAt().y, Pivot(6).y);
}

}  // namespace

}  // namespace prismdrop
