// Finding objects by name, by path (inactive children included) and by tag.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Checks object lookup on a small tree, CanvasGlobal to MenuPlay to Image to Star1, in which
// MenuPlay is switched off, so Image and Star1 are inactive too while their own flags stay on.
// Members are built in declaration order: the world comes first, then each parent before its
// child. A test that needs the branch active turns the menu on itself.
struct FindTest : ::testing::Test {
  TestWorld world;
  GameObject* canvas = GameObject::Create("CanvasGlobal");
  GameObject* menu = GameObject::Create("MenuPlay", canvas);
  GameObject* image = GameObject::Create("Image", menu);
  GameObject* star = GameObject::Create("Star1", image);
  FindTest() { menu->SetActive(false); }
};

TEST_F(FindTest, PathsReachInactiveChildren) {
  EXPECT_EQ(GameObject::Find("CanvasGlobal/MenuPlay"), menu);
  EXPECT_EQ(GameObject::Find("CanvasGlobal/MenuPlay/Image/Star1"), star);
  EXPECT_EQ(GameObject::Find("/CanvasGlobal/MenuPlay"), menu);
  EXPECT_EQ(menu->FindChild("Image/Star1"), star);
  EXPECT_EQ(menu->transform().Find("Image"), &image->transform());
}

TEST_F(FindTest, PlainNamesFindActiveObjectsOnly) {
  EXPECT_EQ(GameObject::Find("CanvasGlobal"), canvas);
  // The search stops at the inactive menu, so neither it nor anything below it can match by plain
  // name.
  EXPECT_EQ(GameObject::Find("MenuPlay"), nullptr);
  menu->SetActive(true);
  EXPECT_EQ(GameObject::Find("Star1"), star);
}

TEST_F(FindTest, MissingPathsGiveNothing) {
  // Image is a grandchild of CanvasGlobal and MenuPlay is not a root, so the last two paths fail
  // although all their names exist.
  for (const char* path :
       {"", "Canvas/MenuPlay", "CanvasGlobal/Nope", "CanvasGlobal/Image", "MenuPlay/Image"}) {
    EXPECT_EQ(GameObject::Find(path), nullptr) << path;
  }
}

TEST_F(FindTest, ObjectsAboutToBeDestroyedAreNotFound) {
  Destroy(image);
  EXPECT_EQ(GameObject::Find("CanvasGlobal/MenuPlay/Image"), nullptr);
}

TEST_F(FindTest, Tags) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a);
  GameObject* hidden = GameObject::Create("c");
  for (GameObject* o : {a, b, hidden}) o->tag("Item");
  hidden->SetActive(false);
  // a comes before its child b because the walk visits parents first.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Item"), (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(GameObject::FindWithTag("Item"), a);
  EXPECT_TRUE(b->CompareTag("Item"));
  EXPECT_EQ(GameObject::FindWithTag("Nothing"), nullptr);
}

TEST_F(FindTest, ComponentsInChildren) {
  struct Marker : Component {};
  auto* m = star->AddComponent<Marker>();
  EXPECT_EQ(canvas->GetComponentInChildren<Marker>(), nullptr);  // under an inactive menu
  EXPECT_EQ(canvas->GetComponentInChildren<Marker>(true), m);
  EXPECT_EQ(star->GetComponentInParent<Marker>(), m);
}

}  // namespace
}  // namespace engine
