// Test fixture of the map layer: a test world with the map's components registered and a small
// map scene — a camera, `levels` level buttons in a column (Level1 at the bottom, 2 units apart),
// the character with its mover and the path through the buttons' path points.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/gam_state.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "level/level_listener.h"
#include "map/levels_map.h"
#include "map/map_components.h"

namespace prismdrop {

struct MapSceneOptions {
  int levels = 8;
  std::string translation = "Teleportation";
  bool curved = false;
  float speed = 10.0f;
  bool confirmation = false;
};

// The references are full paths that start at "Map", so the button works only as a child of the
// object of that name which MapSceneJson builds. Buttons stand 2 units apart and their colliders
// have a radius of 0.5, which leaves a gap of 1 unit, so a tap cannot hit two of them. The path
// point lies 0.3 above the button's centre, so tests of the character's position compare with
// Pivot(n) and not with the button.
inline nlohmann::json MapLevelJson(int n) {
  using nlohmann::json;
  const std::string self = "Map/Level" + std::to_string(n);
  auto child = [](const std::string& name) { return json{{"name", name}}; };
  return json{{"name", "Level" + std::to_string(n)},
              {"position", {0, 2 * (n - 1)}},
              {"components",
               {{{"type", "MapLevel"},
                 {"Number", n},
                 {"Lock", self + "/Lock"},
                 {"PathPivot", self + "/PathPivot"},
                 {"StarsHoster", self + "/Stars"},
                 {"Star1", self + "/Stars/Star1"},
                 {"Star2", self + "/Stars/Star2"},
                 {"Star3", self + "/Stars/Star3"},
                 {"SolidStarsHoster", self + "/SolidStars"},
                 {"SolidStars0", self + "/SolidStars/SolidStars0"},
                 {"SolidStars1", self + "/SolidStars/SolidStars1"},
                 {"SolidStars2", self + "/SolidStars/SolidStars2"},
                 {"SolidStars3", self + "/SolidStars/SolidStars3"}},
                {{"type", "CircleCollider2D"}, {"radius", 0.5}}}},
              {"children",
               {child("Lock"),
                {{"name", "PathPivot"}, {"position", {0, 0.3}}},
                {{"name", "Stars"}, {"children", {child("Star1"), child("Star2"), child("Star3")}}},
                {{"name", "SolidStars"},
                 {"active", false},
                 {"children",
                  {child("SolidStars0"), child("SolidStars1"), child("SolidStars2"),
                   child("SolidStars3")}}}}}};
}

inline std::string MapSceneJson(const MapSceneOptions& o) {
  using nlohmann::json;
  // Made arrays explicitly, because a default json value is null and a scene with zero levels
  // would then carry null in place of empty lists.
  json levels = json::array();
  json waypoints = json::array();
  for (int n = 1; n <= o.levels; ++n) {
    // Button and waypoint are added in the same turn, so level n has waypoint index n - 1 and the
    // path runs in level order.
    levels.push_back(MapLevelJson(n));
    waypoints.push_back("Map/Level" + std::to_string(n) + "/PathPivot");
  }
  json map = {{"name", "Map"},
              {"components",
               {{{"type", "LevelsMap"},
                 {"IsGenerated", true},
                 {"WaypointsMover", "Map/Character"},
                 {"TranslationType", o.translation},
                 {"MapCamera", "Map/MapCamera"},
                 {"IsConfirmationEnabled", o.confirmation}}}},
              {"children", levels}};
  // Path, character and camera controller join the same child list after the buttons. The paths
  // "Map/Path", "Map/Character" and "Map/MapCamera" used by the components depend on these names
  // and on this parent.
  map["children"].push_back({{"name", "Path"},
                             {"components",
                              {{{"type", "MapScripts.Scripts.Path"},
                                {"Waypoints", waypoints},
                                {"IsCurved", o.curved}}}}});
  map["children"].push_back(
      {{"name", "Character"},
       {"position", {0, 0, -1}},
       {"components", {{{"type", "WaypointsMover"}, {"Path", "Map/Path"}, {"Speed", o.speed}}}}});
  // The bounds grow with the number of levels. For 8 levels the centre is at y 8 and the height
  // 28, so they reach from -6 to 22 while the buttons stand from 0 to 14. A view of half height 5
  // can therefore be centred on the first and on the last button without leaving them.
  map["children"].push_back(
      {{"name", "MapCamera"},
       {"components",
        {{{"type", "MapCamera"},
          {"Camera", "Main Camera"},
          {"Bounds",
           {{"center", {0, 2.0 * o.levels / 2}}, {"size", {8, 2.0 * o.levels + 12}}}}}}}});
  // The camera is a root object beside the map, so MapCamera names it without the "Map/" prefix.
  json camera = {{"name", "Main Camera"},
                 {"tag", "MainCamera"},
                 {"position", {0, 0, -10}},
                 {"components", {{{"type", "Camera"}, {"orthographicSize", 5}}}}};
  return json{{"objects", {camera, map}}}.dump();
}

class MapFixture : public ::testing::Test {
 protected:
  // The world is a member and so exists before this body runs. The component types have to be
  // registered before a scene that names them is loaded. The progress store is set through a
  // static call, so each test puts the settings store in place again in case an earlier one chose
  // another.
  MapFixture() {
    LevelListeners::Reset();
    RegisterMapComponents(engine::ComponentRegistry::Instance());
    LevelsMap::OverrideMapProgressManager(std::make_shared<SettingsMapProgressManager>());
  }
  // The event is static and outlives the test, so a handler left behind could later use captured
  // locals that are gone. Only LevelReached is emptied here; a test that subscribes to
  // LevelSelected has to unsubscribe itself.
  ~MapFixture() override { LevelsMap::LevelReached.UnsubscribeAll(); }

  // Uses the same key as SettingsMapProgressManager, so stars written here are the ones the map
  // loads. StoredStars reads them back past the map, straight from the settings.
  static void StoreStars(int level, int stars) {
    engine::Settings::SetInt(GamState::GetLevelKey(level), stars);
  }
  static int StoredStars(int level) {
    return engine::Settings::GetInt(GamState::GetLevelKey(level), 0);
  }
  void LoadMap(const MapSceneOptions& options = {}) {
    ASSERT_TRUE(world_.LoadScene(MapSceneJson(options)));
    world_.RunFrames(1);
  }
  // These shortcuts dereference without a check, so they need a loaded scene with a LevelsMap, and
  // Level and Pivot need a number that exists in it.
  static LevelsMap& Map() { return *LevelsMap::_instance; }
  static MapLevel& Level(int n) { return *LevelsMap::GetLevel(n); }
  static engine::GameObject& Character() { return Map().WaypointsMover->gameObject(); }
  static engine::Vector3 Pivot(int n) { return Level(n).PathPivot->transform().position(); }
  bool Logged(const std::string& text) { return world_.log().Contains(text); }

  engine::testing::TestWorld world_;
};

}  // namespace prismdrop
