// Scenes and templates from JSON: objects, components with their fields, references, nested
// templates, scene switches with surviving objects, and data errors.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

enum class Kind { Plain, Striped };

// Component with a field for each kind of value the reader is tested with. Its defaults matter: a
// rejected field must still show them.
class Piece : public Component {
 public:
  int color = 0;
  float speed = 1.0f;
  bool boost = false;
  std::string label;
  Vector3 offset;
  Color tint;
  Kind kind = Kind::Plain;
  Prefab effect;
  ObjectRef target;
  Handle<Piece> buddy;
  std::vector<int> scores;
  std::vector<ObjectRef> marks;
  bool awokeWithFields = false;

 protected:
  // Records whether fields were already filled when Awake ran. It relies on a non-zero "color" in
  // the data, as 0 is also the default.
  void Awake() override { awokeWithFields = color != 0; }
};

// Each field needs its Read line here; a key in the JSON without one would be reported as unknown.
void RegisterPiece() {
  ComponentRegistry::Instance().Add<Piece>("Piece", [](Piece& p, FieldReader& f) {
    f.Read("color", p.color);
    f.Read("speed", p.speed);
    f.Read("boost", p.boost);
    f.Read("label", p.label);
    f.Read("offset", p.offset);
    f.Read("tint", p.tint);
    f.ReadEnum("kind", p.kind, {{"Plain", Kind::Plain}, {"Striped", Kind::Striped}});
    f.Read("effect", p.effect);
    f.Read("target", p.target);
    f.Read("buddy", p.buddy);
    f.Read("scores", p.scores);
    f.Read("marks", p.marks);
  });
}

// Gives each test a world and an asset folder inside that world's data directory.
struct SceneTest : ::testing::Test {
  SceneTest() {
    RegisterPiece();
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "Prefabs");
    Resources::SetRoot(assets);
  }
  // Runs while world and assets still exist, so the resource root is reset before the directory's
  // owner goes away.
  ~SceneTest() override { Resources::SetRoot({}); }
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // next load. Clearing the cache keeps an earlier version of the file from being served.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(assets / rel) << text;
    Resources::ClearCache();
  }
  // Must stay declared before assets, whose initializer calls world.dataDir(); members are
  // initialized in declaration order.
  TestWorld world;
  fs::path assets = world.dataDir() / "assets";
};

TEST_F(SceneTest, ObjectsComponentsAndFieldsAreBuiltBeforeAwake) {
  // Covers the reference forms: a path from the root, an object that comes later in the list
  // ("Other"), null, and "./Child" relative to the object holding the component.
  ASSERT_TRUE(world.LoadScene(R"({"objects": [
    {"name": "CanvasGlobal", "children": [
      {"name": "MenuPlay", "active": false, "position": [1, 2], "rotation": 90, "scale": 2,
       "tag": "Menu", "children": [{"name": "Image"}]}]},
    {"name": "Level", "components": [
      {"type": "Piece", "color": 3, "speed": 2.5, "boost": true, "label": "x",
       "offset": [1, 2, 3], "tint": "#FF000080", "kind": "Striped", "effect": "Prefabs/Fx",
       "target": "CanvasGlobal/MenuPlay/Image", "buddy": "Other", "scores": [1, 2, 3],
       "marks": ["CanvasGlobal", null, "./Child"]}],
     "children": [{"name": "Child"}]},
    {"name": "Other", "components": [{"type": "Piece", "enabled": false}]}
  ]})"));
  EXPECT_EQ(SceneManager::activeSceneName(), "test");
  // MenuPlay is inactive, so this also shows that a path lookup finds inactive objects.
  GameObject* menu = GameObject::Find("CanvasGlobal/MenuPlay");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_EQ(menu->tag(), "Menu");
  // Two numbers leave z at 0 for a position, whereas the scale below gets z = 1 from the single
  // number 2.
  EXPECT_EQ(menu->transform().localPosition(), (Vector3{1, 2, 0}));
  EXPECT_EQ(menu->transform().localScale(), (Vector3{2, 2, 1}));
  EXPECT_EQ(menu->transform().localRotation(), 90.0f);

  auto* piece = TestWorld::Get("Level").GetComponent<Piece>();
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(piece->awokeWithFields);
  EXPECT_EQ(piece->speed, 2.5f);
  EXPECT_TRUE(piece->boost);
  EXPECT_EQ(piece->offset, (Vector3{1, 2, 3}));
  // The last two digits of "#FF000080" are alpha: hex 80 is 128, giving 128/255. Near rather than
  // equal, because of float rounding.
  EXPECT_NEAR(piece->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(piece->kind, Kind::Striped);
  EXPECT_EQ(piece->effect.path(), "Prefabs/Fx");
  EXPECT_EQ(piece->target.get(), GameObject::Find("CanvasGlobal/MenuPlay/Image"));
  // "Other" is built after "Level", so this holds only if references wait for the whole list. A
  // component handle is given by the path of its object.
  EXPECT_EQ(piece->buddy.get(), TestWorld::Get("Other").GetComponent<Piece>());
  EXPECT_FALSE(piece->buddy->enabled());
  EXPECT_EQ(piece->scores, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(piece->marks.size(), 3u);
  EXPECT_EQ(piece->marks[0].get(), GameObject::Find("CanvasGlobal"));
  EXPECT_FALSE(piece->marks[1]);
  EXPECT_EQ(piece->marks[2].get(), GameObject::Find("Level/Child"));
  // Correct data must log nothing at all, not even a warning about "type".
  EXPECT_EQ(world.log().lines().size(), 0u);
}

// Data mistakes: logged with where they are; the rest of the scene still builds.
struct BadField {
  const char* component;
  const char* logged;
};

class SceneDataErrors : public SceneTest, public ::testing::WithParamInterface<BadField> {};

// Each case puts one bad component on "Level" and checks three things: the load succeeds, the
// message appears, and the object after it is still built.
TEST_P(SceneDataErrors, AreLoggedAndTheFieldKeepsItsDefault) {
  // The pieces join into a scene with two roots, "Level" holding the component under test and
  // "After" following it.
  std::string scene = std::string(R"({"objects": [{"name": "Level", "components": [)") +
                      GetParam().component + "]}, {\"name\": \"After\"}]}";
  ASSERT_TRUE(world.LoadScene(scene));
  EXPECT_TRUE(world.log().Contains(GetParam().logged)) << world.log().texts().size();
  EXPECT_NE(GameObject::Find("After"), nullptr);
  // The cases with an unknown or absent type create no component, so there is no field to check
  // for them.
  if (auto* p = TestWorld::Get("Level").GetComponent<Piece>()) {
    EXPECT_EQ(p->color, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SceneDataErrors,
    ::testing::Values(BadField{R"({"type": "Piece", "color": "red"})",
                               "Piece on \"Level\": field \"color\" must be a whole number"},
                      BadField{R"({"type": "Piece", "colour": 2})", "unknown field \"colour\""},
                      BadField{R"({"type": "Piece", "target": "Nowhere/At/All"})",
                               "field \"target\": no object at \"Nowhere/At/All\""},
                      BadField{R"({"type": "Piece", "kind": "Wavy"})",
                               "is not one of the known names"},
                      BadField{R"({"type": "Pieces"})", "unknown component type \"Pieces\""},
                      BadField{R"({"color": 1})", "a component needs a \"type\""}));

// Two instances of one template must not share references: "Sprite" has to mean the child of the
// instance holding the component.
TEST_F(SceneTest, TemplatesAreInstantiatedWithTheirOwnReferences) {
  Write("Prefabs/Item.json", R"({"name": "Item", "tag": "Item", "components": [
    {"type": "Piece", "color": 2, "target": "Sprite"}], "children": [{"name": "Sprite"}]})");
  GameObject* parent = GameObject::Create("Field");
  GameObject* a = Instantiate("Prefabs/Item", parent);
  GameObject* b = Instantiate(Prefab("Prefabs/Item"), Vector3{3, 4, 0});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->parent(), parent);
  // The instance has no parent, so its world position equals the position passed in.
  EXPECT_EQ(b->transform().position(), (Vector3{3, 4, 0}));
  Piece* pa = a->GetComponent<Piece>();
  Piece* pb = b->GetComponent<Piece>();
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(pa->target.get(), a->FindChild("Sprite"));
  EXPECT_EQ(pb->target.get(), b->FindChild("Sprite"));
  EXPECT_TRUE(pa->awokeWithFields);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Item").size(), 2u);
}

// Keys beside "prefab" override the template's values, here name, position and active state, while
// "Glow" still comes from the template. The path through "Star1" proves the rename.
TEST_F(SceneTest, NestedTemplatesTakeOverrides) {
  Write("Prefabs/Star.json", R"({"name": "Star", "children": [{"name": "Glow"}]})");
  ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Menu", "children": [
    {"prefab": "Prefabs/Star", "name": "Star1", "position": [1, 0]},
    {"prefab": "Prefabs/Star", "name": "Star2", "active": false}]}]})"));
  EXPECT_NE(GameObject::Find("Menu/Star1/Glow"), nullptr);
  EXPECT_FALSE(TestWorld::Get("Menu/Star2").activeSelf());
}

// The innermost template is refused, but that only costs its parent one child, so the outermost
// object is still returned along with the logged error.
TEST_F(SceneTest, ATemplateContainingItselfIsStopped) {
  Write("Prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Prefabs/Loop"}]})");
  GameObject* obj = Instantiate("Prefabs/Loop");
  EXPECT_NE(obj, nullptr);
  EXPECT_TRUE(world.log().Contains("nested too deeply"));
}

TEST_F(SceneTest, MissingTemplateGivesNothing) {
  EXPECT_EQ(Instantiate("Prefabs/Nope"), nullptr);
  EXPECT_TRUE(world.log().Contains("template \"Prefabs/Nope\" not found"));
}

TEST_F(SceneTest, LoadingASceneKeepsOnlySurvivors) {
  Write("scenes/start.json", R"({"objects": [{"name": "Title"}, {"name": "Session"}]})");
  Write("scenes/game.json", R"({"objects": [{"name": "CanvasGlobal"}]})");
  std::vector<std::string> loaded;
  // The lambda refers to the local vector, and sceneLoaded is static and outlives this test; the
  // unsubscribe at the end prevents a later call into a dead variable.
  SceneManager::sceneLoaded.Subscribe([&](const std::string& n) { loaded.push_back(n); });
  // No frame is running, so the switch is immediate and the next line can already look up
  // "Session".
  ASSERT_TRUE(SceneManager::LoadScene("start"));
  DontDestroyOnLoad(GameObject::Find("Session"));
  // Turns false once its object is destroyed, which makes it usable for the check after the
  // switch.
  ObjectRef title(GameObject::Find("Title"));
  // Asked for during a frame: the switch happens at the end of that frame.
  struct Switcher : Component {
    void Update() override {
      // done stops the request from being repeated. The call returns true when the file loads,
      // although the scene itself is still to be switched.
      if (!done) done = SceneManager::LoadScene("game");
    }
    bool done = false;
  };
  TestWorld::Get("Title").AddComponent<Switcher>();
  // One frame is enough: Update queues the scene and the end of the same frame performs the
  // switch.
  world.RunFrames(1);
  EXPECT_FALSE(title);
  EXPECT_NE(GameObject::Find("Session"), nullptr);
  EXPECT_NE(GameObject::Find("CanvasGlobal"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneName(), "game");
  // One event per switch: queuing "game" raises none of its own.
  EXPECT_EQ(loaded, (std::vector<std::string>{"start", "game"}));
  SceneManager::sceneLoaded.UnsubscribeAll();
}

// Both names fail in LoadDescription, before Switch gets to destroy anything, so "Keep" remains.
TEST_F(SceneTest, AMissingOrUnsafeSceneLeavesTheCurrentOne) {
  ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Keep"}]})"));
  EXPECT_FALSE(SceneManager::LoadScene("nothing"));
  EXPECT_FALSE(SceneManager::LoadScene("../secret"));
  EXPECT_NE(GameObject::Find("Keep"), nullptr);
}

}  // namespace
}  // namespace engine
