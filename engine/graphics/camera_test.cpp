// Screen <-> world conversion of the orthographic camera.
#include "engine/graphics/camera.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { World::Reset(); }
  void TearDown() override {
    World::Reset();
    Screen::SetSize(540, 960);
  }
  Camera* Make(Vector3 at, float size, const char* tag = "MainCamera") {
    GameObject* obj = GameObject::Create("Camera");
    obj->tag(tag);
    obj->transform().localPosition(at);
    auto* c = obj->AddComponent<Camera>();
    c->orthographicSize = size;
    return c;
  }
};

TEST_F(CameraTest, ConvertsKnownPointsBothWays) {
  const struct {
    int screenW, screenH;
    Vector3 camera;
    float size;
    Vector2 world;
    Vector2 screen;  // origin top-left, y down
  } cases[] = {
      {540, 960, {0, 0, -10}, 5, {0, 0}, {270, 480}},
      {540, 960, {0, 0, -10}, 5, {2, 1}, {462, 384}},        // 96 px per unit
      {540, 960, {0, 0, -10}, 5, {-2.8125f, -5}, {0, 960}},  // bottom-left corner
      {1080, 1920, {3, -1, -10}, 8, {3, -1}, {540, 960}},    // the camera's position is the centre
      {1080, 1920, {3, -1, -10}, 8, {4, 0}, {660, 840}},     // 120 px per unit
  };
  for (const auto& c : cases) {
    Screen::SetSize(c.screenW, c.screenH);
    World::Reset();
    Camera* camera = Make(c.camera, c.size);
    const Vector3 s = camera->WorldToScreenPoint({c.world.x, c.world.y, 0});
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x << "," << c.world.y;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.x << "," << c.world.y;
    const Vector3 w = camera->ScreenToWorldPoint({c.screen.x, c.screen.y, 10});
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);  // camera z -10 plus the 10 asked for
  }
}

TEST_F(CameraTest, RotatedCameraTurnsTheViewAroundItsCentre) {
  Camera* camera = Make({0, 0, -10}, 5);
  camera->transform().localRotation(90);
  // With the camera turned a quarter counter-clockwise, world +y points to screen right.
  const Vector3 s = camera->WorldToScreenPoint({0, 1, 0});
  EXPECT_NEAR(s.x, 270 + 96, 1e-3);
  EXPECT_NEAR(s.y, 480, 1e-3);
  const Vector3 back = camera->ScreenToWorldPoint(s);
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 1, 1e-4);
}

TEST_F(CameraTest, VisibleRectFollowsAspectAndSize) {
  Screen::SetSize(1080, 1920);
  Camera* camera = Make({1, 2, -10}, 4 * 1920.0f / 1080.0f);  // the map fitting: 8 units wide
  const Rect r = camera->visibleWorldRect();
  EXPECT_NEAR(r.width, 8, 1e-4);
  EXPECT_NEAR(r.x, 1 - 4, 1e-4);
  EXPECT_NEAR(r.center().y, 2, 1e-4);
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = Make({0, 0, -10}, 5, "Untagged");
  EXPECT_EQ(Camera::main(), other);  // none tagged: the first enabled
  Camera* tagged = Make({0, 0, -10}, 5);
  EXPECT_EQ(Camera::main(), tagged);
  tagged->enabled(false);
  EXPECT_EQ(Camera::main(), other);
  Destroy(&other->gameObject());
  World::ProcessDestroys();
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace engine
