// The shipped map template: its buttons, path and camera fit together, and a player can scroll,
// tap a level and watch the character walk there.
#include <set>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/resources.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "map/map_level_labels.h"
#include "map/map_test_fixture.h"
#include "map/map_tiles.h"

namespace prismdrop {

namespace {

using engine::Vector3;
using engine::testing::TestWorld;

class MapTemplateTest : public MapFixture {
 protected:
  void LoadShippedMap() {
    ASSERT_TRUE(world_.LoadScene(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"prefab": "Prefabs/Game/Map"}]})"));
    world_.RunFrames(1);
  }
  static Vector3 CameraAt() { return TestWorld::Get("Main Camera").transform().position(); }
  static MapCamera& Controller() {
    return *TestWorld::Get("LevelsMap/MapCamera").GetComponent<MapCamera>();
  }
};

TEST_F(MapTemplateTest, EveryLevelButtonIsNamedNumberedAndOnThePathInOrder) {
  LoadShippedMap();
  for (const auto& line : world_.log().lines()) {
    // The main buttons' handlers and the wallet bar's counters belong to the layers above,
    // which this test does not link.
    bool aboveMap = false;
    for (const char* type : {"GUIEvents", "PrivacyPolicy", "Counter_", "LIFESAddCounter"})
      aboveMap = aboveMap || line.text.find(type) != std::string::npos;
    EXPECT_TRUE(line.level == engine::LogLevel::Info || aboveMap) << line.text;
  }
  const std::vector<MapLevel*> levels = Map().GetMapLevels();
  // One button per shipped level, no more: a button without a level file would open a level
  // that cannot be played.
  int shipped = 0;
  while (engine::Resources::LoadText("Levels/" + std::to_string(shipped + 1))) ++shipped;
  ASSERT_GE(shipped, 40);
  ASSERT_EQ(levels.size(), static_cast<size_t>(shipped));
  const auto& path = *TestWorld::Get("LevelsMap/Path").GetComponent<MapScripts::Scripts::Path>();
  int lastIndex = -1;
  for (size_t i = 0; i < levels.size(); ++i) {
    const MapLevel& level = *levels[i];
    EXPECT_EQ(level.Number, static_cast<int>(i) + 1);
    EXPECT_EQ(LevelNumberFromName(level.name()), level.Number);
    ASSERT_TRUE(level.PathPivot && level.Lock && level.Star3 && level.SolidStars3) << level.name();
    const int index = path.IndexOf(level.PathPivot.get());
    EXPECT_GT(index, lastIndex) << level.name() << " is not further along the path";
    lastIndex = index;
  }
  EXPECT_TRUE(path.IsCurved);
}

// The painted tiles cover the scroll bounds from edge to edge without a gap, one tile per ten
// levels, and the view can be brought to every level, the last one too. Wherever the view is,
// the tiles in it are shown and the ones far from it are not (they would cost their texture).
TEST_F(MapTemplateTest, TheTilesCoverTheWholeMapAndTheViewReachesEveryLevel) {
  LoadShippedMap();
  const std::vector<MapLevel*> levels = Map().GetMapLevels();
  const engine::Transform& background = TestWorld::Get("LevelsMap/Background").transform();
  ASSERT_EQ(static_cast<size_t>(background.childCount()), (levels.size() + 9) / 10);
  const MapBounds& b = Controller().Bounds;
  std::vector<engine::GameObject*> tiles;
  float reached = b.min().y;
  for (engine::Transform* child : background.children()) {
    const auto* tile = child->gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(tile) << child->gameObject().name();
    const engine::PixelSize painted =
        engine::SpriteLibrary::instance().NaturalSize(tile->sprite.path);
    EXPECT_EQ(painted.width, 720) << tile->sprite.path << " is not a painted tile";
    const engine::Rect area = tile->worldBounds();
    EXPECT_LE(area.yMin(), reached + 1e-3f) << "a gap below " << child->gameObject().name();
    EXPECT_LE(area.xMin(), b.min().x + 1e-3f);
    EXPECT_GE(area.xMax(), b.max().x - 1e-3f);
    reached = area.yMax();
    tiles.push_back(&child->gameObject());
  }
  EXPECT_GE(reached, b.max().y - 1e-3f) << "the top of the map is not painted";
  const float margin = background.gameObject().GetComponent<MapTiles>()->Margin;
  for (const MapLevel* level : levels) {
    const Vector3 at = level->transform().position();
    Controller().SetPosition({at.x, at.y});
    world_.RunFrames(1);
    const engine::Rect view = engine::Camera::main()->visibleWorldRect();
    EXPECT_TRUE(view.Contains({at.x, at.y})) << level->name() << " cannot be scrolled into view";
    for (engine::GameObject* tile : tiles) {
      const engine::Rect area = tile->GetComponent<engine::SpriteRenderer>()->worldBounds();
      const bool far = area.yMin() > view.yMax() + margin || area.yMax() < view.yMin() - margin;
      if (area.Overlaps(view)) {
        EXPECT_TRUE(tile->activeSelf()) << tile->name() << " in view";
      } else if (far) {
        EXPECT_FALSE(tile->activeSelf()) << tile->name() << " far from the view";
      }
    }
  }
}

TEST_F(MapTemplateTest, ANewPlayerSeesLevelOneWithTheCharacterAndTheViewInsideTheMap) {
  LoadShippedMap();
  EXPECT_EQ(Map().CharacterLevel->Number, 1);
  EXPECT_FALSE(Level(1).IsLocked);
  EXPECT_TRUE(Level(2).IsLocked);
  const MapBounds& b = Controller().Bounds;
  const engine::Rect view = engine::Camera::main()->visibleWorldRect();
  EXPECT_GE(view.xMin() + 1e-3f, b.min().x);
  EXPECT_LE(view.xMax() - 1e-3f, b.max().x);
  EXPECT_GE(view.yMin() + 1e-3f, b.min().y);
  const Vector3 one = Level(1).transform().position();
  EXPECT_TRUE(view.Contains({one.x, one.y})) << "level 1 is on screen";
}

TEST_F(MapTemplateTest, DraggingScrollsUpTheMapUntilItsTopEdge) {
  LoadShippedMap();
  const float start = CameraAt().y;
  world_.TouchDown({270, 200});
  world_.RunFrames(1);
  for (int i = 1; i <= 60; ++i) {
    world_.TouchMove({270, 200.0f + 10 * i});  // finger down: the view moves up the map
    world_.RunFrames(1);
  }
  world_.TouchUp({270, 800});
  world_.RunSeconds(2.0f);
  EXPECT_GT(CameraAt().y, start + 5.0f);
  // Far past the top, from below the wallet bar: flings (each glides on) until the view stops
  // moving up, however long the map is.
  for (float before = start; CameraAt().y > before + 1e-3f;) {
    before = CameraAt().y;
    world_.TouchDown({270, 160});
    world_.RunFrames(1);
    world_.TouchMove({270, 900});
    world_.RunFrames(1);
    world_.TouchUp({270, 900});
    world_.RunFrames(1);
    world_.RunSeconds(2.0f);
  }
  world_.RunSeconds(2.0f);
  const float top = Controller().Bounds.max().y - engine::Camera::main()->orthographicSize;
  EXPECT_FLOAT_EQ(CameraAt().y, top);
}

TEST_F(MapTemplateTest, TappingAnOpenLevelAnnouncesItAndTheCharacterWalksThere) {
  for (int n = 1; n <= 3; ++n) StoreStars(n, 2);
  std::vector<int> selected;
  const auto id = LevelsMap::LevelSelected.Subscribe(
      [&](engine::Object*, const LevelReachedEventArgs& a) { selected.push_back(a.Number); });
  LoadShippedMap();
  ASSERT_EQ(Map().CharacterLevel->Number, 4);
  const Vector3 two = Level(2).transform().position();
  ASSERT_TRUE(world_.TapAtWorld(two));
  LevelsMap::LevelSelected.Unsubscribe(id);
  EXPECT_EQ(selected, std::vector<int>{2});
  world_.RunFrames(20);
  EXPECT_TRUE(Map().WaypointsMover->isRunning());
  world_.RunSeconds(3.0f);
  EXPECT_FALSE(Map().WaypointsMover->isRunning());
  EXPECT_EQ(Map().CharacterLevel->Number, 2);
  const Vector3 at = Character().transform().position();
  EXPECT_NEAR(at.x, Pivot(2).x, 1e-3);
  EXPECT_NEAR(at.y, Pivot(2).y, 1e-3);
}

}  // namespace

}  // namespace prismdrop
