// LevelsMap: the level map of the scene. It decides which levels are open (a level opens once
// the one before it has a star), shows stars and locks on the level buttons, places the
// character on the furthest open level, announces taps on open levels (LevelSelected, which the
// wallet answers with the level popup) and moves the character to a chosen level, by a jump or
// a walk along the path.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "map/map_camera.h"
#include "map/map_level.h"
#include "map/map_progress_manager.h"
#include "map/map_types.h"
#include "map/waypoints_mover.h"

namespace prismdrop {

class LevelsMap : public engine::Component {
 public:
  using LevelEvent = engine::Event<engine::Object*, const LevelReachedEventArgs&>;

  // --- Process-wide ---
  static inline engine::Handle<LevelsMap> _instance;  // the live map
  static inline std::shared_ptr<IMapProgressManager> _mapProgressManager =
      std::make_shared<SettingsMapProgressManager>();
  // Raised with the map as sender when an open level is tapped.
  static inline LevelEvent& LevelSelected = LevelSelection::LevelSelected;
  // Raised when the character arrives at (or jumps to, not quietly) a level.
  static inline LevelEvent LevelReached{"LevelsMap.LevelReached"};

  // --- Settings of the map ---
  bool IsGenerated = false;  // the map has its level buttons (only then it refreshes itself)
  engine::Handle<prismdrop::WaypointsMover> WaypointsMover;  // the character's mover
  engine::Handle<MapLevel> CharacterLevel;                   // where the character stands
  prismdrop::TranslationType TranslationType = prismdrop::TranslationType::Teleportation;
  bool StarsEnabled = true;
  prismdrop::StarsType StarsType = prismdrop::StarsType::Separated;
  engine::Handle<prismdrop::MapCamera> MapCamera;
  bool IsClickEnabled = true;
  bool IsConfirmationEnabled = false;  // a tap only announces the level, the character stays

  // --- Process-wide operations ---
  // Level number > 1 whose predecessor has no stored stars.
  static bool IsLevelLocked(int number);
  static void OnLevelSelected(int number);
  static void GoToLevel(int number);
  static void CompleteLevel(int number);
  static void CompleteLevel(int number, int starsCount);
  static void ClearAllProgress();
  static void OverrideMapProgressManager(std::shared_ptr<IMapProgressManager> manager);
  static bool IsStarsEnabled();
  static bool GetIsClickEnabled();
  static bool GetIsConfirmationEnabled();
  static MapLevel* GetLevel(int number);

  // --- Operations of the map ---
  // Every level button of the scene, by Number.
  std::vector<MapLevel*> GetMapLevels() const;
  void UpdateMapLevels();
  void PlaceCharacterToLastUnlockedLevel();
  int GetLastestReachedLevel() const;
  void SetCameraToCharacter();
  void Reset();
  void SetStarsEnabled(bool enabled);
  void SetStarsType(prismdrop::StarsType starsType);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void JumpToLevel(int number, bool quiet);
  void WalkToLevel(int number);
  void RaiseLevelReached(int number);
  engine::GameObject* Character() const;
};

}  // namespace prismdrop
