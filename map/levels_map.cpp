// The level map: lock rule, refresh, character placement, level announcements.
#include "map/levels_map.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "level/level_manager.h"

namespace prismdrop {

// ---- Process-wide operations ----------------------------------------------------------------

bool LevelsMap::IsLevelLocked(int number) {
  // Only the level just before counts: level 5 opens once level 4 has a star, whatever levels 2
  // and 3 hold. Level 1 is open without asking the progress manager.
  return number > 1 && _mapProgressManager->LoadLevelStarsCount(number - 1) <= 0;
}

void LevelsMap::OnLevelSelected(int number) {
  // The announcement and the move are separate steps. With confirmation on, the character stays
  // put and going on is left to a listener; with it off, a locked level still reaches GoToLevel
  // and is turned away there with a warning.
  if (LevelSelected.subscriberCount() > 0 && !IsLevelLocked(number)) {
    LevelSelected.Invoke(_instance.get(), LevelReachedEventArgs{number});
  }
  if (!GetIsConfirmationEnabled()) GoToLevel(number);
}

void LevelsMap::GoToLevel(int number) {
  LevelsMap* map = _instance.get();
  if (map == nullptr) return;
  // Neither case tests the lock here, because JumpToLevel and WalkToLevel each do so themselves.
  switch (map->TranslationType) {
    case prismdrop::TranslationType::Teleportation:
      map->JumpToLevel(number, false);
      break;
    case prismdrop::TranslationType::Walk:
      map->WalkToLevel(number);
      break;
  }
}

void LevelsMap::CompleteLevel(int number) {
  // One star is the least that opens the next level.
  CompleteLevel(number, 1);
}

void LevelsMap::CompleteLevel(int number, int starsCount) {
  if (IsLevelLocked(number)) {
    engine::LogWarning("Can't complete locked level ", number, ".");
    return;
  }
  if (starsCount < 1 || starsCount > 3) {
    engine::LogWarning("Can't complete level ", number, ". Invalid stars count ", starsCount, ".");
    return;
  }
  const int stored = _mapProgressManager->LoadLevelStarsCount(number);
  // The best result is kept: finishing with 1 star after an earlier 3 stores 3 again.
  _mapProgressManager->SaveLevelStarsCount(number, std::max(stored, starsCount));
  // Progress is saved even when no map exists. All the buttons are refreshed, not just this one,
  // because the new stars may unlock the next level.
  if (_instance) _instance->UpdateMapLevels();
}

void LevelsMap::ClearAllProgress() {
  LevelsMap* map = _instance.get();
  if (map == nullptr) return;
  // Progress is cleared by way of the buttons, so a level without one in the scene keeps its
  // stored stars.
  for (MapLevel* level : map->GetMapLevels())
    _mapProgressManager->ClearLevelProgress(level->Number);
  map->Reset();
}

void LevelsMap::OverrideMapProgressManager(std::shared_ptr<IMapProgressManager> manager) {
  // A null manager is ignored because the other methods use the pointer without testing it. The
  // buttons are not refreshed here and follow the new manager at the next UpdateMapLevels.
  if (manager) _mapProgressManager = std::move(manager);
}

bool LevelsMap::IsStarsEnabled() {
  // Without a map the answer is false, as in the two queries below.
  return _instance && _instance->StarsEnabled;
}

bool LevelsMap::GetIsClickEnabled() {
  return _instance && _instance->IsClickEnabled;
}

bool LevelsMap::GetIsConfirmationEnabled() {
  return _instance && _instance->IsConfirmationEnabled;
}

MapLevel* LevelsMap::GetLevel(int number) {
  // The search covers the whole scene, not just this map's children. Buttons already due for
  // destruction are skipped, and of two with the same number the first one found wins.
  for (engine::GameObject* root : engine::GameObject::RootObjects()) {
    for (MapLevel* level : root->GetComponentsInChildren<MapLevel>(true)) {
      if (level->Number == number && !level->gameObject().isDestroyRequested()) return level;
    }
  }
  return nullptr;
}

// ---- The map ----------------------------------------------------------------------------------

void LevelsMap::Awake() {
  // The latest map to wake takes over as the current one.
  _instance = this;
  // The level engine shows and hides the map; it is created first, so the map introduces itself.
  // A map without a level engine (drawn alone, as by its own checks) just shows itself.
  if (LevelManager::THIS && !LevelManager::THIS->LevelsMap) {
    // Filled only while empty, so a second map does not displace the one the level engine already
    // holds.
    LevelManager::THIS->LevelsMap = &gameObject();
  }
}

void LevelsMap::OnEnable() {
  // A map without the IsGenerated flag is left as it stands when it is enabled.
  if (IsGenerated) Reset();
}

void LevelsMap::OnDestroy() {
  // A map that has been replaced must not clear its successor's registration when it is destroyed
  // later.
  if (_instance.get() == this) _instance.reset();
}

std::vector<MapLevel*> LevelsMap::GetMapLevels() const {
  std::vector<MapLevel*> levels;
  for (engine::GameObject* root : engine::GameObject::RootObjects()) {
    for (MapLevel* level : root->GetComponentsInChildren<MapLevel>(true)) {
      if (!level->gameObject().isDestroyRequested()) levels.push_back(level);
    }
  }
  // The scene's order says nothing about level numbers, so the list is sorted; buttons with equal
  // numbers keep the order in which they were found.
  std::stable_sort(levels.begin(), levels.end(),
                   [](const MapLevel* a, const MapLevel* b) { return a->Number < b->Number; });
  return levels;
}

void LevelsMap::UpdateMapLevels() {
  for (MapLevel* level : GetMapLevels()) {
    level->UpdateState(_mapProgressManager->LoadLevelStarsCount(level->Number),
                       IsLevelLocked(level->Number));
  }
}

int LevelsMap::GetLastestReachedLevel() const {
  // Stays 0 when no button is unlocked; JumpToLevel then looks for level 0 and does nothing if
  // there is none.
  int latest = 0;
  for (const MapLevel* level : GetMapLevels()) {
    if (!level->IsLocked) latest = std::max(latest, level->Number);
  }
  return latest;
}

void LevelsMap::PlaceCharacterToLastUnlockedLevel() {
  // The jump is quiet because this is only placement: announcing it would load the level's scene
  // and call the listeners on every Reset.
  JumpToLevel(GetLastestReachedLevel(), true);
}

void LevelsMap::SetCameraToCharacter() {
  const engine::GameObject* character = Character();
  if (!MapCamera || character == nullptr) return;
  const engine::Vector3 p = character->transform().position();
  MapCamera->SetPosition({p.x, p.y});
}

void LevelsMap::Reset() {
  // The order matters: the character's place depends on the buttons' lock state, and the camera's
  // on where the character ends up.
  UpdateMapLevels();
  PlaceCharacterToLastUnlockedLevel();
  SetCameraToCharacter();
}

void LevelsMap::SetStarsEnabled(bool enabled) {
  StarsEnabled = enabled;
  int showcase = 0;  // 0, 1, 2, 3, 0 ... stars along the buttons
  for (MapLevel* level : GetMapLevels()) {
    // The count comes from the running showcase number, not from the stored progress.
    level->UpdateStars(showcase);
    if (level->StarsHoster) level->StarsHoster->SetActive(enabled);
    if (level->SolidStarsHoster) level->SolidStarsHoster->SetActive(enabled);
    showcase = (showcase + 1) % 4;
  }
}

void LevelsMap::SetStarsType(prismdrop::StarsType starsType) {
  StarsType = starsType;
  for (MapLevel* level : GetMapLevels()) level->UpdateStarsType(starsType);
}

// ---- Moving the character ---------------------------------------------------------------------

engine::GameObject* LevelsMap::Character() const {
  return WaypointsMover ? &WaypointsMover->gameObject() : nullptr;
}

void LevelsMap::JumpToLevel(int number, bool quiet) {
  MapLevel* level = GetLevel(number);
  if (level == nullptr) return;
  // A refused jump changes nothing: the character, CharacterLevel and the listeners are left
  // alone.
  if (level->IsLocked) {
    engine::LogWarning("Can't jump to locked level number ", number, ".");
    return;
  }
  if (engine::GameObject* character = Character(); character && level->PathPivot) {
    const engine::Vector3 pivot = level->PathPivot->transform().position();
    // Only x and y come from the pivot; the character keeps its own z and with it its depth.
    character->transform().position({pivot.x, pivot.y, character->transform().position().z});
  }
  // Set even when there is no character or pivot to place, and before the announcement, so
  // listeners already see the new level.
  CharacterLevel = level;
  if (!quiet) RaiseLevelReached(number);
}

void LevelsMap::WalkToLevel(int number) {
  MapLevel* level = GetLevel(number);
  if (level == nullptr) return;
  if (level->IsLocked) {
    engine::LogWarning("Can't go to locked level number ", number, ".");
    return;
  }
  // A walk needs a mover and a pivot at both ends; CharacterLevel supplies the start, so it must
  // have been set by an earlier arrival.
  if (!WaypointsMover || !CharacterLevel || !CharacterLevel->PathPivot || !level->PathPivot) {
    JumpToLevel(number, false);  // nothing to walk with: arrive at once
    return;
  }
  // The callback runs on arrival, when the map or the button may be gone. Handles can be tested
  // for that, which plain pointers cannot.
  engine::Handle<LevelsMap> self = this;
  engine::Handle<MapLevel> target = level;
  WaypointsMover->Move(CharacterLevel->PathPivot.get(), level->PathPivot.get(),
                       [self, target, number] {
                         if (!self) return;
                         self->RaiseLevelReached(number);
                         self->CharacterLevel = target;
                       });
}

void LevelsMap::RaiseLevelReached(int number) {
  // Looked up again by number, since the button may have disappeared during a walk; then nothing
  // is loaded or announced.
  MapLevel* level = GetLevel(number);
  if (level == nullptr) return;
  // The scene is requested before the listeners are called. A level without a scene name only
  // raises the event.
  if (!level->SceneName.empty()) engine::SceneManager::LoadScene(level->SceneName);
  if (LevelReached.subscriberCount() > 0) {
    LevelReached.Invoke(this, LevelReachedEventArgs{number});
  }
}

}  // namespace prismdrop
