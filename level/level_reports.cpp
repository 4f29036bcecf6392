// Score and goal reports from destroyed pieces and block layers. This holds the bookkeeping: the
// level score and the goals' counts. The score bar, stars and floating score text, and the
// flight of a collected piece to its goal icon, are added with the HUD and the resolution code.
#include "level/level_manager.h"

void LevelManager::PopupScore(int value, engine::Vector3 pos, int color) {
  Score += value;
  for (TargetObject& goal : targetObject) {
    if (goal.type != Target::SCORE) continue;
    goal.SetOff(nullptr, value);
    break;
  }
  UpdateBar();  // --- Moves and flow ---
  CheckStars();
  ShowPopupScore(value, pos, color);  // --- Resolution ---
}

void LevelManager::CheckCollectedTarget(engine::GameObject* item) {
  for (TargetObject& goal : targetObject) {
    if (goal.Done()) continue;
    // --- Moves and flow: a counted piece flies to its goal icon ---
    if (goal.SetOff(item, 1) && goal.guiObj) {
      const engine::Vector3 icon = goal.guiObj->transform().position();
      StartAnimateIngredient(item, {icon.x, icon.y});
    }
  }
}
