// Point overlap on colliders, ballistic motion and particle bursts.
#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/graphics/ballistic_body.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/particle_burst.h"

namespace engine {
namespace {

// The world is emptied before and after each test, so colliders left by one cannot answer the
// point queries of another.
class WorldQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { World::Reset(); }
  void TearDown() override { World::Reset(); }
  GameObject* At(const char* name, Vector3 p, float rotation = 0, Vector3 scale = {1, 1, 1}) {
    GameObject* o = GameObject::Create(name);
    o->transform().localPosition(p);
    o->transform().localRotation(rotation);
    o->transform().localScale(scale);
    return o;
  }
};

TEST_F(WorldQueryTest, PointOverlapFollowsShapePlacementRotationAndScale) {
  // Turned by 45 degrees, the box reaches 1 unit along the diagonal and 0.1 across it. Both test
  // points are about 0.85 from the centre, so only the one on the long axis hits.
  auto* box = At("Box", {0, 0, 0}, 45)->AddComponent<BoxCollider2D>();
  box->size = {2, 0.2f};
  auto* circle = At("Circle", {5, 0, 0}, 0, {2, 2, 1})->AddComponent<CircleCollider2D>();
  circle->radius = 0.5f;  // 1 unit after scaling
  auto* offset = At("Offset", {0, 5, 0})->AddComponent<BoxCollider2D>();
  // The centre moves to (1, 5): x = 1.4 is 0.4 away from it, while x = -0.4 is 1.4 away and
  // misses.
  offset->offset = {1, 0};
  const struct {
    Vector2 point;
    Collider2D* expected;
  } cases[] = {
      {{0.6f, 0.6f}, box},       // along the turned box's long axis
      {{0.6f, -0.6f}, nullptr},  // across it
      {{5.9f, 0}, circle},      {{6.1f, 0}, nullptr}, {{1.4f, 5}, offset}, {{-0.4f, 5}, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Physics2D::OverlapPoint(c.point), c.expected) << c.point.x << "," << c.point.y;
  }
  circle->enabled(false);
  EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), nullptr);
}

TEST_F(WorldQueryTest, OverlapPrefersTheColliderNearestTheCamera) {
  // The smaller z is nearer the camera. The back box is created first, so creation order alone
  // would give the wrong answer.
  auto* back = At("Back", {0, 0, 1})->AddComponent<BoxCollider2D>();
  auto* front = At("Front", {0, 0, -1})->AddComponent<BoxCollider2D>();
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), front);
  EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}), (std::vector<Collider2D*>{front, back}));
}

TEST_F(WorldQueryTest, BallisticBodyFallsUnderGravityAfterAnImpulse) {
  auto* body = At("Debris", {0, 0, 0})->AddComponent<BallisticBody>();
  body->AddImpulse({1, 5});
  // One second is 50 fixed steps of 0.02 s.
  for (int i = 0; i < 50; ++i) FrameLoop::RunFrame(Time::kFixedDeltaTime);
  const Vector3 p = body->transform().position();
  EXPECT_NEAR(p.x, 1.0f, 0.03f);
  // Explicit Euler: y = sum over steps of (5 - g * k * dt) * dt, close to 5 - g / 2.
  EXPECT_NEAR(p.y, 5 - 9.81f / 2, 0.15f);
  EXPECT_NEAR(body->velocity.y, 5 - 9.81f, 0.05f);
}

TEST_F(WorldQueryTest, ParticleBurstLivesForItsLifetimeThenCanRemoveItsObject) {
  GameObject* obj = At("Burst", {0, 0, 0});
  auto* burst = obj->AddComponent<ParticleBurst>();  // plays at once when enabled
  burst->count = 20;
  burst->lifetime = 0.5f;
  // Played again so that the count and lifetime just set take effect. Particles of the automatic
  // first play may still be alive, hence "at least 20" below.
  burst->Play();
  burst->destroyWhenDone = true;
  EXPECT_GE(burst->aliveCount(), 20);
  ObjectRef ref = obj;
  for (int i = 0; i < 20; ++i) FrameLoop::RunFrame(0.02f);  // 0.4 s
  EXPECT_TRUE(ref);
  EXPECT_TRUE(burst->isPlaying());
  // This brings the total to 0.6 s, past the lifetime of 0.5 s. The object is gone afterwards, so
  // only the reference may be checked, not the burst pointer.
  for (int i = 0; i < 10; ++i) FrameLoop::RunFrame(0.02f);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine
