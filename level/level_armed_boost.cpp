// The armed in-level boost: arming, disarming (which spends it while playing), extra moves and
// time that act at once, and the links through which the boost icons read and arm it.
//
// This is the one file of the level engine that names the icon type. The icons live in a layer
// above, so the file uses the icon only through its header: it is compiled without the
// sanitizer's dynamic-type checks, which would need the icon's type information at link time.
#if __has_include("economy/boost_icon.h")
#include "economy/boost_icon.h"
#define PRISMDROP_HAS_BOOST_ICONS 1
#endif
#include "level/level_links.h"
#include "level/level_manager.h"

void LevelManager::InstallArmedBoostLinks() {
#ifdef PRISMDROP_HAS_BOOST_ICONS
  ArmedBoost::get = []() -> BoostIcon* {
    LevelManager* lm = THIS.get();
    return lm ? lm->activatedBoost_.get() : nullptr;
  };
  ArmedBoost::arm = [](BoostIcon* icon) {
    if (LevelManager* lm = THIS.get()) lm->ActivatedBoost(icon);
  };
  ArmedBoost::clear = [] {
    if (LevelManager* lm = THIS.get()) {
      lm->activatedBoost_.reset();
      lm->activatedBoostType_ = BoostType::None;
    }
  };
#endif
}

#ifdef PRISMDROP_HAS_BOOST_ICONS
void LevelManager::ActivatedBoost(BoostIcon* icon) {
  ActivatedBoost(icon ? icon->type : BoostType::None, icon);
}
#endif

BoostIcon* LevelManager::activatedBoost() const {
#ifdef PRISMDROP_HAS_BOOST_ICONS
  return activatedBoost_.get();
#else
  return nullptr;
#endif
}

void LevelManager::ActivatedBoost(BoostType v, BoostIcon* icon) {
  if (v == BoostType::None && activatedBoostType_ != BoostType::None &&
      gameStatus() == GameState::Playing && LevelLinks::SpendBoost)
    LevelLinks::SpendBoost(activatedBoostType_);
  activatedBoostType_ = v;
#ifdef PRISMDROP_HAS_BOOST_ICONS
  activatedBoost_ = v == BoostType::None ? nullptr : icon;
#else
  (void)icon;  // no icon type in this build: no icon can have armed it
  activatedBoost_.reset();
#endif
  if (v == BoostType::ExtraMoves || v == BoostType::ExtraTime) {
    // The level's limit kind decides what is added, not the boost's kind.
    AddLimit(5, 30);
    ActivatedBoost(BoostType::None);
  }
}
