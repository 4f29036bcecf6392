// The checks and steps of starting a level.
#include "ui/level_start.h"

#include <string>

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "level/level_manager.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

int ChosenLevel() {
  const int level = engine::Settings::GetInt("OpenLevel");
  return level == 0 ? 1 : level;  // a stored 0 means level 1 to the level engine
}

}  // namespace

bool ChosenLevelLoads() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr, false);
  // Reads the file when no level is loaded or another one is: with level 3 loaded and 4 stored
  // LoadLevel runs, with 4 loaded and 4 stored it does not.
  if (!lm->levelLoaded || lm->currentLevel != ChosenLevel()) lm->LoadLevel();
  if (lm->levelLoaded) return true;
  engine::LogError("LEVEL: level ", lm->currentLevel, " is refused: ", lm->lastParse().error);
  Notice::Show("Level " + std::to_string(lm->currentLevel) +
               " cannot be played: its level file does not load.");
  return false;
}

// The file is checked before the lives and the life is taken last of the three, so a level that
// does not load costs nothing and answers Unplayable even when no life is left.
LevelStart StartChosenLevel() {
  if (!ChosenLevelLoads()) return LevelStart::Unplayable;
  LevelManager* lm = LevelManager::THIS.get();
  if (InitScript::lifes() < 1) return LevelStart::NoLife;
  ENGINE_ASSERT(InitScript::Instance);  // the game scene holds the wallet
  if (InitScript::Instance) InitScript::Instance->SpendLife(1);
  lm->gameStatus(GameState::PrepareGame);
  GamState::setState(GamState::StateNumber("S_GAME"));
  return LevelStart::Started;
}

}  // namespace prismdrop
