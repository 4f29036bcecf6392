// Building the script state from the live game.
#include "app/script/script_state.h"

#include <algorithm>
#include <string>

#include "app/script/script_targets.h"
#include "common/gam_state.h"
#include "economy/boost_icon.h"
#include "economy/init_script.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "level/level_manager.h"
#include "map/levels_map.h"
#include "map/map_level.h"
#include "ui/boost_info.h"
#include "ui/notice.h"

namespace prismdrop::script {

namespace {

// Stars are read for levels 1 up to this number (far beyond the map), so that a star stored for
// a level the map does not show is seen too.
constexpr int kStarsScanLimit = 200;

std::string SessionStateName() {
  for (const auto& [name, number] : GamState::GameStateDic)
    if (number == GamState::getState()) return name;
  return std::to_string(GamState::getState());
}

nlohmann::ordered_json StoredStars() {
  nlohmann::ordered_json stars = nlohmann::ordered_json::object();
  for (int n = 1; n <= kStarsScanLimit; ++n) {
    if (const int s = engine::Settings::GetInt(GamState::GetLevelKey(n), 0); s != 0)
      stars[std::to_string(n)] = s;
  }
  return stars;
}

// The open popups: the shown children of "CanvasGlobal", drawn in hierarchy order, so the
// top-most comes last.
nlohmann::ordered_json OpenPanels() {
  nlohmann::ordered_json panels = nlohmann::ordered_json::array();
  engine::GameObject* canvas = engine::GameObject::Find("CanvasGlobal");
  if (!canvas || !canvas->activeInHierarchy()) return panels;
  for (engine::Transform* child : canvas->transform().children()) {
    if (child->gameObject().activeSelf()) panels.push_back(child->gameObject().name());
  }
  return panels;
}

void AddLevel(nlohmann::ordered_json& j) {
  LevelManager* lm = LevelManager::THIS.get();
  const bool inLevel = lm && lm->gameStatus() != GameState::Map;
  j["status"] = inLevel ? std::string(GameStateName(lm->gameStatus())) : std::string();
  j["level"] = lm ? lm->currentLevel : 0;
  j["limit"] = lm ? lm->Limit : 0;
  j["score"] = LevelManager::Score;
  j["rows"] = inLevel ? lm->maxRows : 0;
  j["cols"] = inLevel ? lm->maxCols : 0;
  j["quiet"] = inLevel && lm->gameStatus() == GameState::Playing && !lm->DragBlocked() &&
               !lm->ingredientFly() && lm->IsAllItemsFallDown() && lm->IsAllDestoyFinished();
}

// The in-level boost armed now ("" for none) and the boosts each icon of the level screen's boost
// bar holds, bought and not yet used.
void AddBoosts(nlohmann::ordered_json& j) {
  LevelManager* lm = LevelManager::THIS.get();
  const BoostType armed = lm ? lm->ActivatedBoost() : BoostType::None;
  j["armed"] = armed == BoostType::None ? std::string() : std::string(BoostTypeName(armed));
  nlohmann::ordered_json held = nlohmann::ordered_json::object();
  if (engine::GameObject* bar = engine::GameObject::Find("Canvas/Boosts/Strip")) {
    for (engine::Transform* child : bar->transform().children()) {
      if (const auto* icon = child->gameObject().GetComponent<BoostIcon>())
        held[std::string(BoostTypeName(icon->type))] = icon->BoostCount();
    }
  }
  j["held"] = held;
}

// The map's level buttons and the furthest open one.
void AddMap(nlohmann::ordered_json& j) {
  int buttons = 0, open = 0;
  if (engine::GameObject* levels = engine::GameObject::Find("LevelsMap/Levels")) {
    for (engine::Transform* child : levels->transform().children()) {
      const MapLevel* level = child->gameObject().GetComponent<MapLevel>();
      if (!level) continue;
      ++buttons;
      if (!LevelsMap::IsLevelLocked(level->Number)) open = std::max(open, level->Number);
    }
  }
  j["mapLevels"] = buttons;
  j["openLevels"] = open;
}

}  // namespace

nlohmann::ordered_json GameStateJson(const StateExtras& extras) {
  nlohmann::ordered_json j;
  j["scene"] = engine::SceneManager::activeSceneName();
  AddLevel(j);
  AddBoosts(j);
  j["timeScale"] = engine::Time::timeScale();
  j["sessionState"] = SessionStateName();
  j["gems"] = GamState::G_Gems;
  j["lives"] = InitScript::lifes();
  j["items"] = {{"colorBomb", GamState::Item_ColorfulBomb},
                {"stripes", GamState::Item_Stripes},
                {"packages", GamState::Item_Packages}};
  j["stars"] = StoredStars();
  AddMap(j);
  j["panels"] = OpenPanels();
  const BoostInfo* info = BoostInfo::Panel();
  j["boostInfo"] = info && info->gameObject().activeSelf()
                       ? std::string(BoostTypeName(info->shown()))
                       : std::string();
  j["message"] = Notice::CurrentText();
  j["serverUp"] = extras.serverUp;
  if (extras.record) j["record"] = *extras.record;
  if (extras.withButtons) j["buttons"] = PressableButtons();
  return j;
}

}  // namespace prismdrop::script
