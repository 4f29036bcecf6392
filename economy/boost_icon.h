// BoostIcon: one boost button. Pre-level icons ("Boost1" colour bomb, "Boost2" stripes, "Boost3"
// packages on the level popup) show the player's count, offer the shop when it is 0, and are
// chosen or un-chosen for the next level; in-level icons arm their boost on the level engine.
//
// An in-level icon's count label holds the boosts of its kind the player has bought and not yet
// used (nothing else counts in-level boosts): with none it shows the catalogue's price and a tap
// opens the offer ("CanvasGlobal/BoostOffer") that sells one and arms it; with one a tap arms it
// at once, and using the armed boost takes it off the label. A boost that cannot act on the board
// (no piece to blow up, none to repaint, no pair to swap) is drawn dimmed and a tap says why.
//
// Child objects: "Indicator" (count and chosen marks), "Indicator/Image/Check" (chosen mark),
// "Indicator/Image/Count" (count badge), "Indicator/Plus" (buy more), "Lock" (shown: locked);
// in-level icons also "Picture" (the boost, dimmed when unavailable) and "Price/Amount" (gems).
#pragma once

#include <map>

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/text.h"
#include "level/level_listener.h"

namespace prismdrop {

class LevelManager;

class BoostIcon : public engine::Component, public LevelListener {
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
  // An in-level boost bought from the offer: the label counts one more and, while the level is
  // played, it is armed at once.
  void TakeBought();
  // Level listener: the level engine spent the boost this icon armed.
  void SpendBoost(BoostType boost) override;
  // Forgets the in-level boosts held (a new process holds none; tests and tools).
  static void ResetHeld() { heldInLevel_.clear(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SetChildActive(const char* path, bool active) const;
  // A tap on an in-level icon while the level is played: says why it cannot act, opens the offer
  // when none is held, or arms it.
  void UseInLevel(LevelManager& level);
  // The in-level icon's price, dimming and picture for the level being played.
  void ShowInLevelState();
  void SetCount(int count);

  // The in-level boosts bought and not yet used, by kind, as their icons last counted them:
  // process-wide, so that a reload of the scene (a level started again) keeps what the player
  // paid for. They are not part of the server's record and end with the process.
  static inline std::map<BoostType, int> heldInLevel_;
  mutable bool warnedLabel_ = false;
};

}  // namespace prismdrop
