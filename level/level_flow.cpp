// The armed in-level boost, top-ups of the limit and the countdown of timed levels. The armed
// boost is also what the boost icons read and arm (through ArmedBoost).
#include "board/item.h"
#if __has_include("economy/boost_icon.h")
#include "economy/boost_icon.h"
#define PRISMDROP_HAS_BOOST_ICONS 1
#endif
#include "engine/core/routine.h"
#include "level/level_links.h"
#include "level/level_manager.h"

namespace {

#ifdef PRISMDROP_HAS_BOOST_ICONS
// The boost icons reach the armed boost through these while a level engine exists.
void InstallArmedBoostLinks() {
  ArmedBoost::get = []() -> BoostIcon* {
    LevelManager* lm = LevelManager::THIS.get();
    return lm ? lm->activatedBoost.get() : nullptr;
  };
  ArmedBoost::arm = [](BoostIcon* icon) {
    if (LevelManager* lm = LevelManager::THIS.get()) lm->ActivatedBoost(icon);
  };
  ArmedBoost::clear = [] {
    if (LevelManager* lm = LevelManager::THIS.get()) {
      lm->activatedBoost.reset();
      lm->activatedBoostType = BoostType::None;
    }
  };
}
#else
void InstallArmedBoostLinks() {}
#endif

}  // namespace

void LevelManager::StartFlow() {
  InstallArmedBoostLinks();
  checkWinLose = [] {
    if (LevelManager* lm = THIS.get()) lm->CheckWinLose();
  };
  Item::checkChocoBomb = [](Item* bomb, Item* other) {
    if (bomb) bomb->CheckChocoBomb(bomb, other);
  };
  developerKeys = DeveloperKeysWanted();
  gameStatus(GameState::Map);
  passLevelCounter = 0;
}

#ifdef PRISMDROP_HAS_BOOST_ICONS
void LevelManager::ActivatedBoost(BoostIcon* icon) {
  ActivatedBoost(icon ? icon->type : BoostType::None, icon);
}
#endif

void LevelManager::ActivatedBoost(BoostType v, BoostIcon* icon) {
  if (v == BoostType::None && activatedBoostType != BoostType::None &&
      gameStatus() == GameState::Playing && LevelLinks::SpendBoost)
    LevelLinks::SpendBoost(activatedBoostType);
  activatedBoostType = v;
#ifdef PRISMDROP_HAS_BOOST_ICONS
  activatedBoost = v == BoostType::None ? nullptr : icon;
#else
  (void)icon;  // no icon type in this build: no icon can have armed it
  activatedBoost.reset();
#endif
  if (v == BoostType::ExtraMoves || v == BoostType::ExtraTime) {
    // The level's limit kind decides what is added, not the boost's kind.
    AddLimit(5, 30);
    ActivatedBoost(BoostType::None);
  }
}

void LevelManager::AddLimit(int moves, int seconds) {
  Limit += limitType == LIMIT::MOVES ? moves : seconds;
}

engine::Routine LevelManager::TimeTick() {
  while (true) {
    if (gameStatus() == GameState::Playing && limitType == LIMIT::TIME) {
      --Limit;
      if (IsAllItemsFallDown()) CheckWinLose();
    }
    if (gameStatus() == GameState::Map) co_return;
    co_await engine::WaitForSeconds(1.f);
  }
}
