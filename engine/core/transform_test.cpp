// Transform: world placement through parents, re-parenting and refused cycles.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Builds small hierarchies of game objects and checks the placement and order their transforms
// report. Positions go through ExpectNear, which allows 1e-4 per component because rotation and
// scale bring in float rounding. TestWorld comes first in each test, as the objects are created
// inside it and refusals are read from its log.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TransformTest, WorldPositionComposesScaleRotationAndTranslation) {
  TestWorld world;
  GameObject* parent = GameObject::Create("P");
  parent->transform().localPosition({10, 0, -1});
  parent->transform().localRotation(90);
  parent->transform().localScale({2, 2, 1});
  GameObject* child = GameObject::Create("C", parent);
  child->transform().localPosition({1, 0, -0.5f});
  // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2), then moved by (10, 0).
  // Depths simply add up: -1 + -0.5.
  ExpectNear(child->transform().position(), {10, 2, -1.5f});
  EXPECT_NEAR(child->transform().rotation(), 90, 1e-4f);
  parent->transform().localPosition({0, 0, 0});  // the child's cached matrix follows
  ExpectNear(child->transform().position(), {0, 2, -0.5f});
  child->transform().position({4, 4, 0});
  // The inverse path: (4, 4) turned back by 90 degrees is (4, -4), and halved is (2, -2).
  ExpectNear(child->transform().localPosition(), {2, -2, 0});
}

TEST(TransformTest, SetParentKeepsWorldPlacementWhenAsked) {
  TestWorld world;
  GameObject* a = GameObject::Create("A");
  a->transform().localPosition({5, 5, 0});
  a->transform().localScale({2, 2, 1});
  GameObject* b = GameObject::Create("B");
  b->transform().localPosition({6, 7, 0});
  b->transform().SetParent(&a->transform());
  ExpectNear(b->transform().position(), {6, 7, 0});
  // (6, 7) less the parent's (5, 5) is (1, 2), divided by its scale of 2.
  ExpectNear(b->transform().localPosition(), {0.5f, 1, 0});
  b->transform().SetParent(nullptr, false);
  // With the flag false the local values stay, so the old local position becomes the world
  // position.
  ExpectNear(b->transform().position(), {0.5f, 1, 0});
  EXPECT_EQ(b->parent(), nullptr);
}

TEST(TransformTest, ACycleIsRefused) {
  TestWorld world;
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B", a);
  // Itself first, then a descendant: both are refused, which gives the two log lines counted
  // below.
  b->transform().SetParent(&b->transform());
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(world.log().Count("cannot become a child"), 2);
}

TEST(TransformTest, SiblingOrder) {
  TestWorld world;
  GameObject* p = GameObject::Create("P");
  GameObject* a = GameObject::Create("a", p);
  GameObject* b = GameObject::Create("b", p);
  b->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &b->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  EXPECT_EQ(p->transform().GetChild(2), nullptr);
}

}  // namespace
}  // namespace engine
