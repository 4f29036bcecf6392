// BoostIcon: one boost button. Pre-level icons ("Boost1" colour bomb, "Boost2" stripes, "Boost3"
// packages on the level popup) show the player's count, offer the shop when it is 0, and are
// chosen or un-chosen for the next level; in-level icons arm their boost on the level engine.
//
// Child objects: "Indicator" (count and chosen marks), "Indicator/Image/Check" (chosen mark),
// "Indicator/Image/Count" (count badge), "Indicator/Plus" (buy more), "Lock" (shown: locked).
#pragma once

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/text.h"

class BoostIcon : public engine::Component {
 public:
  engine::Handle<engine::Text> boostCount;  // the count label
  BoostType type = BoostType::None;
  bool check = false;  // chosen as a pre-level boost

  // Bound to the icon's button. In-level icons arm their boost on the level engine
  // (`LevelManager.ActivatedBoost`); with no level engine nothing is armed.
  void ActivateBoost();
  // Called for the three pre-level icons when the level popup has opened: nothing chosen.
  void InitBoost();
  // Disarms this icon's boost on the level engine without consuming it.
  void UnCheckBoost();
  void Check();
  void UnCheck();
  bool IsLocked() const;
  // The count label read as a decimal integer (0, logged once, when it is not one).
  int BoostCount() const;
  void OpenBoostShop(BoostType boostType);
  void LockBoost();
  void UnLockBoost();
  void ShowPlus(bool show);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void SetChildActive(const char* path, bool active) const;
  mutable bool warnedLabel_ = false;
};
