// The stored-settings progress store.
#include "map/map_progress_manager.h"

#include "common/gam_state.h"
#include "engine/core/settings.h"

namespace prismdrop {

int SettingsMapProgressManager::LoadLevelStarsCount(int level) {
  // The default of 0 makes a level that was never stored read as not completed.
  return engine::Settings::GetInt(GamState::GetLevelKey(level), 0);
}

void SettingsMapProgressManager::SaveLevelStarsCount(int level, int starsCount) {
  engine::Settings::SetInt(GamState::GetLevelKey(level), starsCount);
}

void SettingsMapProgressManager::ClearLevelProgress(int level) {
  // Removes the key instead of writing 0; the next load then falls back to its default.
  engine::Settings::DeleteKey(GamState::GetLevelKey(level));
}

}  // namespace prismdrop
