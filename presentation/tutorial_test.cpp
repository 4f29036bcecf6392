// The tutorial panel's picture pager.
#include "presentation/tutorial.h"

#include <gtest/gtest.h>

#include "engine/graphics/rect_transform.h"
#include "engine/testing/test_world.h"

namespace prismdrop {

namespace {

TEST(TutorialPager, StepsThroughThePicturesAndStopsAtBothEnds) {
  engine::testing::TestWorld world;
  engine::GameObject* panel = engine::GameObject::Create("Tutorial");
  engine::GameObject* picture = engine::GameObject::Create("Image", panel);
  auto* rect = picture->AddComponent<engine::RectTransform>();
  auto* image = picture->AddComponent<engine::Image>();
  auto* pager = panel->AddComponent<Tutorial>();
  pager->sprites = {"sprites/tutorial/swap", "sprites/tutorial/specials", "sprites/tutorial/goals"};
  pager->image = image;

  // Back at index 0 clamps -1 to 0 but still runs SetImage, and that call puts the first picture
  // and its size on the image.
  pager->Back();
  EXPECT_EQ(pager->i, 0);
  EXPECT_EQ(image->sprite.path, "sprites/tutorial/swap");
  const engine::PixelSize natural =
      engine::SpriteLibrary::instance().NaturalSize("sprites/tutorial/swap");
  // SetImage leaves the rectangle alone when the natural size is not positive, so the size checks
  // below mean something only once this holds.
  ASSERT_GT(natural.width, 0);
  EXPECT_FLOAT_EQ(rect->sizeDelta.x, static_cast<float>(natural.width));
  EXPECT_FLOAT_EQ(rect->sizeDelta.y, static_cast<float>(natural.height));

  pager->Next();
  EXPECT_EQ(image->sprite.path, "sprites/tutorial/specials");
  pager->Next();
  // From index 2 this asks for 3, which is clamped to 2, so the last picture stays.
  pager->Next();
  EXPECT_EQ(pager->i, 2);
  EXPECT_EQ(image->sprite.path, "sprites/tutorial/goals");
  pager->Back();
  EXPECT_EQ(pager->i, 1);

  // Switching the panel off and on runs OnEnable, which takes i from 1 back to 0 and draws again.
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(pager->i, 0) << "opened again, it starts from the first picture";
  EXPECT_EQ(image->sprite.path, "sprites/tutorial/swap");
}

// With an empty list Step clamps to the range 0 to 0, and SetImage returns before it indexes
// anything.
TEST(TutorialPager, WithoutPicturesNothingChanges) {
  engine::testing::TestWorld world;
  engine::GameObject* panel = engine::GameObject::Create("Tutorial");
  auto* pager = panel->AddComponent<Tutorial>();
  pager->Next();
  pager->Back();
  EXPECT_EQ(pager->i, 0);
}

}  // namespace

}  // namespace prismdrop
