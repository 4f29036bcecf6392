// Reading a level: the "OpenLevel" setting, the level text resource through the pure parser, and
// the target list.
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/settings.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "level/target_list.h"

void LevelManager::LoadLevel() {
  currentLevel = engine::Settings::GetInt("OpenLevel");
  if (currentLevel == 0) currentLevel = 1;
  LoadDataFromLocal(currentLevel);
}

void LevelManager::LoadDataFromLocal(int level) {
  // Cleared before anything can fail, so each early return leaves the level marked as not loaded.
  levelLoaded = false;
  const std::string path = "Levels/" + std::to_string(level);
  const auto text = engine::Resources::LoadText(path);
  if (!text) {
    // The previous result is wiped first, so nothing from an older parse stays beside the new
    // error.
    lastParse_ = {};
    lastParse_.ok = false;
    lastParse_.error = "no level file " + path;
    engine::LogError("LEVEL: no level file ", path);
    return;
  }
  ProcessGameDataFromString(*text);
}

void LevelManager::ProcessGameDataFromString(const std::string& mapText) {
  levelLoaded = false;
  LevelParseHooks hooks;
  // The table is sized from this object's maxCols and maxRows, which the parser has to set before
  // it calls the hook.
  hooks.onSize = [this] { AllocateSquares(); };
  hooks.onStars = [] {
    if (initScoreBar) initScoreBar();
  };
  lastParse_ = ParseLevelText(mapText, *this, hooks);
  if (!lastParse_.ok) {
    engine::LogError("LEVEL: Levels/", currentLevel, " line ", lastParse_.line, ": ",
                     lastParse_.error);
    return;
  }
  // A missing or malformed target list does not stop the load: LoadTargets logs it and leaves the
  // goals empty, and the level still counts as loaded.
  LoadTargets();
  levelLoaded = true;
}

void LevelManager::AllocateSquares() {
  // assign replaces each entry, so references to earlier cells go even when the size is unchanged.
  // A 9 by 11 board gets 99 empty entries.
  squaresArray.assign(static_cast<std::size_t>(maxCols * maxRows), SquareRef{});
}

void LevelManager::LoadTargets() {
  targetObject.clear();
  const std::string path = "Targets/Level" + std::to_string(currentLevel);
  const auto text = engine::Resources::LoadText(path);
  if (!text) {
    engine::LogError("LEVEL: no target list ", path, "; the level has no goals");
    return;
  }
  const TargetListResult list = ParseTargetList(*text);
  if (!list.ok) {
    engine::LogError("LEVEL: ", path, ": ", list.error, "; the level has no goals");
    return;
  }
  for (const TargetRecord& record : list.targets)
    targetObject.push_back(TargetObject::FromRecord(record));
}
