// The level flow's start, top-ups of the limit and the countdown of timed levels. The armed boost
// itself is in level_armed_boost.cpp.
#include "board/item.h"
#include "engine/core/routine.h"
#include "level/level_links.h"
#include "level/level_manager.h"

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
