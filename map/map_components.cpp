// The level map's components as scene data names them; data keys are the field names.
#include "map/map_components.h"

#include "engine/graphics/graphics_components.h"
#include "map/levels_map.h"
#include "map/map_camera.h"
#include "map/map_level.h"
#include "map/map_level_labels.h"
#include "map/map_path.h"
#include "map/map_tiles.h"
#include "map/waypoints_mover.h"

namespace prismdrop {

namespace {

// Takes the base path type, so it serves both path components registered below, and a key added
// here reaches both.
void ReadPath(MapScripts::Scripts::Path& p, engine::FieldReader& f) {
  f.Read("Waypoints", p.Waypoints);
  f.Read("IsCurved", p.IsCurved);
  f.Read("GizmosColor", p.GizmosColor);
  f.Read("GizmosRadius", p.GizmosRadius);
}

// WaypointsMover, CharacterLevel and MapCamera are handles to other objects of the scene, not
// values owned by the map.
void ReadLevelsMap(LevelsMap& m, engine::FieldReader& f) {
  f.Read("IsGenerated", m.IsGenerated);
  f.Read("WaypointsMover", m.WaypointsMover);
  f.Read("CharacterLevel", m.CharacterLevel);
  // Scene data can name only the values listed in the table, so a new translation type needs an
  // entry here as well.
  f.ReadEnum("TranslationType", m.TranslationType,
             {{"Teleportation", TranslationType::Teleportation}, {"Walk", TranslationType::Walk}});
  f.Read("StarsEnabled", m.StarsEnabled);
  f.ReadEnum("StarsType", m.StarsType,
             {{"Separated", StarsType::Separated}, {"Solid", StarsType::Solid}});
  f.Read("MapCamera", m.MapCamera);
  f.Read("IsClickEnabled", m.IsClickEnabled);
  f.Read("IsConfirmationEnabled", m.IsConfirmationEnabled);
}

// IsLocked and StarsCount are just starting values: when the map refreshes, they follow the stored
// progress.
void ReadMapLevel(MapLevel& l, engine::FieldReader& f) {
  f.Read("Number", l.Number);
  f.Read("IsLocked", l.IsLocked);
  f.Read("StarsCount", l.StarsCount);
  f.Read("SceneName", l.SceneName);
  f.Read("Lock", l.Lock);
  f.Read("PathPivot", l.PathPivot);
  f.Read("StarsHoster", l.StarsHoster);
  // Star1 to Star3 light up together as the count grows, whereas SolidStars0 to SolidStars3 are
  // one picture per count, including one for no stars.
  f.Read("Star1", l.Star1);
  f.Read("Star2", l.Star2);
  f.Read("Star3", l.Star3);
  f.Read("SolidStarsHoster", l.SolidStarsHoster);
  f.Read("SolidStars0", l.SolidStars0);
  f.Read("SolidStars1", l.SolidStars1);
  f.Read("SolidStars2", l.SolidStars2);
  f.Read("SolidStars3", l.SolidStars3);
  f.Read("OverScale", l.OverScale);
  f.Read("ClickScale", l.ClickScale);
}

void ReadTargetIcon(MapTargetIcon& t, engine::FieldReader& f) {
  f.Read("num", t.num);
  // Without the key the sprite list stays as it is. A value of the wrong type is reported, and
  // reading goes on with the fields below.
  if (const nlohmann::json* list = f.Get("targetSprite")) {
    if (!list->is_array()) {
      f.Fail("targetSprite", "must be a list of sprite paths");
    } else {
      // Data replaces the list instead of adding to it.
      t.targetSprite.clear();
      for (const nlohmann::json& path : *list) {
        // Entries that are not strings are skipped and later ones move up: a path, a number and a
        // path give two sprites, the second at index 1.
        if (path.is_string()) t.targetSprite.emplace_back(path.get<std::string>());
      }
    }
  }
  f.ReadEnum("tar", t.tar,
             {{"SCORE", Target::SCORE},
              {"COLLECT", Target::COLLECT},
              {"INGREDIENT", Target::INGREDIENT},
              {"BLOCKS", Target::BLOCKS}});
  f.ReadEnum("limitType", t.limitType, {{"MOVES", LIMIT::MOVES}, {"TIME", LIMIT::TIME}});
}

}  // namespace

// The quoted names are the contract with the scene files. Renaming a class is harmless as long as
// its string stays, while changing a string breaks the scenes that use it.
void RegisterMapComponents(engine::ComponentRegistry& registry) {
  // Besides its fields, the map offers three methods by name; others, such as GoToLevel, are
  // reachable from code only.
  registry.Add<LevelsMap>("LevelsMap", ReadLevelsMap)
      .Method("Reset", &LevelsMap::Reset)
      .Method("UpdateMapLevels", &LevelsMap::UpdateMapLevels)
      .Method("SetCameraToCharacter", &LevelsMap::SetCameraToCharacter);
  registry.Add<MapLevel>("MapLevel", ReadMapLevel);
  // Registered without a reader, so it takes no settings from scene data.
  registry.Add<MapLevelNumber>("MapLevelNumber");
  registry.Add<MapTargetIcon>("MapTargetIcon", ReadTargetIcon);
  // This reader lives beside the camera because it has to check the nested shape of the bounds.
  registry.Add<MapCamera>("MapCamera", ReadMapCameraFields);
  registry.Add<MapTiles>("MapTiles",
                         [](MapTiles& t, engine::FieldReader& f) { f.Read("Margin", t.Margin); });
  registry.Add<WaypointsMover>("WaypointsMover", [](WaypointsMover& w, engine::FieldReader& f) {
    f.Read("Path", w.Path);
    f.Read("Speed", w.Speed);
  });
  registry.Add<MapScripts::Scripts::Path>("MapScripts.Scripts.Path", ReadPath);
  // Shares the reader with the entry above, so both path types accept the same four keys.
  registry.Add<PathMap>("PathMap", ReadPath);
}

}  // namespace prismdrop
