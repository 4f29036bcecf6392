// The map shows only the tiles near the view, also while the view is past the map's edge.
#include <string>
#include <vector>

#include "engine/graphics/camera.h"
#include "map/map_test_fixture.h"

namespace prismdrop {
namespace {

using engine::testing::TestWorld;

// Three 10-unit tiles stacked from y = 0 to 30 under a "Background" with MapTiles (margin 1),
// and a camera 6 units tall.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10],
   "components": [{"type": "Camera", "orthographicSize": 3}]},
  {"name": "Background", "components": [{"type": "MapTiles", "Margin": 1}], "children": [
    {"name": "Tile1", "position": [0, 5],
     "components": [{"type": "SpriteRenderer", "sprite": "sprites/map/world_01", "size": [8, 10]}]},
    {"name": "Tile2", "position": [0, 15],
     "components": [{"type": "SpriteRenderer", "sprite": "sprites/map/world_01", "size": [8, 10]}]},
    {"name": "Tile3", "position": [0, 25],
     "components": [{"type": "SpriteRenderer", "sprite": "sprites/map/world_01", "size": [8, 10]}]}]}]})";

class MapTilesTest : public MapFixture {
 protected:
  std::string ShownAt(float cameraY) {
    TestWorld::Get("Main Camera").transform().position({0, cameraY, -10});
    world_.RunFrames(1);
    std::string shown;
    for (const char* tile : {"Tile1", "Tile2", "Tile3"}) {
      if (TestWorld::Get(std::string("Background/") + tile).activeSelf()) shown += tile[4];
    }
    return shown;
  }
};

TEST_F(MapTilesTest, OnlyTheTilesWithinTheMarginOfTheViewAreShown) {
  ASSERT_TRUE(world_.LoadScene(kScene));
  struct Case {
    float cameraY;
    std::string shown;  // tile numbers
  };
  const std::vector<Case> cases = {
      {4, "1"},   // the view 1 ... 7 with its margin stays inside the bottom tile
      {9, "12"},  // across a seam
      {15, "2"},  // 12 ... 18: both seams beyond the margin
      {22, "23"},
      {60, "3"},   // past the top: the map camera will bring the view back to the top tile
      {-40, "1"},  // past the bottom
  };
  for (const Case& c : cases) EXPECT_EQ(ShownAt(c.cameraY), c.shown) << "camera at " << c.cameraY;
}

}  // namespace
}  // namespace prismdrop
