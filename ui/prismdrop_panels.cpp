// prismdrop-panels: draws the map screen, every popup panel and the level screen offscreen and
// writes one PNG per picture, so the panels can be looked at without playing to them.
//
//   prismdrop-panels [--size WxH] [--level N] [--assets DIR] [--check] OUT_DIR
//
// Writes OUT_DIR/<panel>.png for the map screen, the popups of "CanvasGlobal" (the missions,
// awards and top-five panels, the privacy page and the boost information of each kind
// included), the targets popup, the game-over panel and the level screen (HUD over a
// prepared board, the camera fitted as the game fits it). With --check every picture's layout
// is checked too (texts in their boxes, buttons apart and on the screen): the faults are listed
// and the tool exits 1. Nothing is stored in the player's settings: the tool keeps its settings
// in a temporary folder.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/gam_state.h"
#include "economy/boost_icon.h"
#include "economy/economy_components.h"
#include "economy/init_script.h"
#include "engine/audio/audio_components.h"
#include "engine/core/check.h"
#include "engine/core/command_flags.h"
#include "engine/core/component_registry.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_components.h"
#include "level/board_view_camera.h"
#include "level/level_components.h"
#include "level/level_manager.h"
#include "map/map_components.h"
#include "net/game_messages.h"
#include "presentation/presentation_components.h"
#include "ui/boost_info.h"
#include "ui/layout_check.h"
#include "ui/missions_panel.h"
#include "ui/progress_bar_script.h"
#include "ui/ui_components.h"

namespace prismdrop {

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::cerr << "usage: prismdrop-panels [--size WxH] [--level N] [--assets DIR] [--check] "
               "OUT_DIR\n";
  return 2;
}

void Run(float seconds) {
  for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) engine::FrameLoop::RunFrame(1.0f / 60.0f);
}

// The scene the panels are drawn in: the level engine, the wallet, the map, the level screen and
// the popups, as the scene "game" holds them.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 6.5, "backgroundColor": "#170A3AFF"}]},
  {"name": "Music", "components": [{"type": "AudioSource"}]},
  {"prefab": "Prefabs/Board/level_manager"},
  {"prefab": "Prefabs/Game/Map"},
  {"prefab": "Prefabs/UI/Canvas"},
  {"prefab": "Prefabs/UI/CanvasGlobal"},
  {"name": "Wallet", "components": [{"type": "InitScript"}]}
]})";

struct Shot {
  std::string name;  // file name and the panel's path
  std::string path;
  std::function<void()> prepare;
};

// A mission record with the longest words the rows can show (three-digit goals, a step to
// claim and one still ahead), then the panel filled from it as the missions button does.
void ShowMissions() {
  ::GameMission::GetMissionInfoReply record;
  record.set_success(true);
  record.mutable_daily_login()->set_can_collect(true);
  record.mutable_daily_login()->mutable_mission()->set_reward(5);
  record.mutable_seven_day_login()->mutable_mission()->set_step_goal(7);
  record.mutable_seven_day_login()->mutable_mission()->set_reward(50);
  const auto steps = [](auto* mission, int current, bool canCollect) {
    for (int goal : {5, 10, 100, 300}) {
      auto* step = mission->add_mission_list();
      step->set_step_goal(goal);
      step->set_reward(goal / 2);
    }
    mission->set_current_step(current);
    mission->set_can_collect(canCollect);
    mission->set_finish_step(mission->mission_list_size());
  };
  steps(record.mutable_star_pass(), 3, true);
  steps(record.mutable_stage(), 2, false);
  GameMessages::GameMission = record;
  if (engine::GameObject* panel = engine::GameObject::Find("CanvasGlobal/Missions"))
    MissionMessage::FillPanel(*panel);
}

bool Save(const fs::path& file) {
  if (!engine::Graphics::SaveScreenshot(file)) return false;
  std::cout << file.string() << "\n";
  return true;
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  int width = 540, height = 960, level = 2;
  std::string out;
  bool check = false;
  engine::CommandFlags flags(argc, argv);
  std::string text;
  while (flags.More()) {
    if (flags.Text("--size", text)) {
      const auto size = engine::ParsePixelSize(text);
      if (!size || size->width < 16 || size->height < 16) return Usage();
      width = size->width;
      height = size->height;
    } else if (flags.Number("--level", level, 1)) {
      if (!flags.ok()) return Usage();
    } else if (flags.Switch("--check")) {
      check = true;
    } else if (flags.Text("--assets", text)) {
      engine::Resources::SetRoot(text);
    } else if (out.empty() && flags.Plain(out)) {
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  std::error_code ec;
  fs::create_directories(out, ec);
  const fs::path data =
      fs::temp_directory_path() / ("prismdrop-panels-" + std::to_string(::getpid()));
  fs::create_directories(data, ec);
  engine::Settings::SetDataDir(data);

  auto& registry = engine::ComponentRegistry::Instance();
  engine::RegisterEngineComponents(registry);
  engine::RegisterGraphicsComponents(registry);
  engine::RegisterAudioComponents(registry);
  RegisterLevelComponents(registry);
  RegisterEconomyComponents(registry);
  RegisterUiComponents(registry);
  RegisterPresentationComponents(registry);
  RegisterMapComponents(registry);
  engine::Random::InitState(7);
  GamState::BuildStateTable();
  GamState::G_Gems = 140;
  GamState::Item_ColorfulBomb = 2;

  engine::OffscreenDisplay display({width, height});
  if (!display.renderer()) return 1;
  engine::Graphics::Attach(&display);

  engine::Settings::SetInt("OpenLevel", level);
  for (int won = 1; won <= level; ++won) engine::Settings::SetInt(GamState::GetLevelKey(won), 2);
  engine::Settings::SetInt(GamState::GetScoreKey(level), 15200);
  if (!engine::SceneManager::LoadSceneFromJson(
          "game", nlohmann::json::parse(kScene, nullptr, true, true))) {
    engine::LogError("prismdrop-panels: the scene could not be built");
    return 1;
  }
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr, 1);  // the scene above holds the level engine
  lm->LoadLevel();
  Run(0.2f);

  const auto show = [](const std::string& path) {
    if (engine::GameObject* panel = engine::GameObject::Find(path)) panel->SetActive(true);
  };
  const auto hide = [](const std::string& path) {
    if (engine::GameObject* panel = engine::GameObject::Find(path)) panel->SetActive(false);
  };
  std::vector<Shot> shots = {
      {"MenuPlay", "CanvasGlobal/MenuPlay", {}},
      {"Settings", "CanvasGlobal/Settings", {}},
      {"Tutorial", "CanvasGlobal/Tutorial", {}},
      {"PrivacyPage", "CanvasGlobal/PrivacyPage", {}},
      {"Reward", "CanvasGlobal/Reward", {}},
      {"MenuPreGameOver", "CanvasGlobal/MenuPreGameOver", {}},
      {"LiveShop", "CanvasGlobal/LiveShop", [] { InitScript::lifes(3); }},
      {"GemsShop", "CanvasGlobal/GemsShop", {}},
      {"BoostShop", "CanvasGlobal/BoostShop", {}},
      {"Missions", "CanvasGlobal/Missions", [] { ShowMissions(); }},
      {"Achievement", "CanvasGlobal/Achievement", {}},
      {"Leaderboard", "CanvasGlobal/Leaderboard", {}},
  };
  int failures = 0;
  const engine::PixelSize screen{width, height};
  // Saves the picture and, with --check, lists the layout faults of the object at `path`.
  const auto save = [&](const std::string& name, const std::string& path) {
    if (!Save(fs::path(out) / (name + ".png"))) ++failures;
    engine::GameObject* root = engine::GameObject::Find(path);
    if (!check || !root) return;
    for (const ui::LayoutFault& fault : ui::CheckLayout(*root, screen)) {
      std::cerr << name << " at " << width << "x" << height << ": " << fault.path << ": "
                << fault.what << "\n";
      ++failures;
    }
  };
  const auto take = [&](const Shot& shot, float seconds) {
    if (shot.prepare) shot.prepare();
    show(shot.path);
    Run(seconds);
    save(shot.name, shot.path);
    hide(shot.path);
  };
  // The map screen with its main buttons and wallet, before any popup opens.
  save("Map", "LevelsMap");
  for (const Shot& shot : shots) take(shot, 0.6f);
  // The boost information panel with the words of every kind it knows.
  if (const BoostInfo* info = BoostInfo::Panel()) {
    for (const auto& [kind, entry] : info->boosts) {
      take({"BoostInfo-" + std::string(BoostTypeName(kind)), "CanvasGlobal/BoostInfo",
            [kind] { BoostInfo::Panel()->Show(kind); }},
           0.6f);
    }
  }

  // The level screen: prepare the level as the Play button does, let the targets popup show.
  lm->gameStatus(GameState::PrepareGame);
  Run(0.5f);
  save("PrePlay", "Canvas/PrePlay");
  Run(3.0f);  // the popup closes, the board is built and slides in; the game fits the camera
  LevelManager::Score = 1350;
  if (ProgressBarScript::Instance && lm->star3 > 0)
    ProgressBarScript::Instance->UpdateDisplay(static_cast<float>(LevelManager::Score) /
                                               static_cast<float>(lm->star3));
  Run(0.1f);
  save("LevelScreen", "Canvas");
  // The offer of an in-level boost, opened as a tap on its icon opens it (the longest words).
  take({"BoostOffer", "CanvasGlobal/BoostOffer",
        [] {
          engine::GameObject* icon = engine::GameObject::Find("Canvas/Boosts/Strip/Random_color");
          if (auto* boost = icon ? icon->GetComponent<BoostIcon>() : nullptr)
            boost->ActivateBoost();
        }},
       0.6f);
  take({"MenuPause", "CanvasGlobal/MenuPause", {}}, 0.6f);
  engine::Time::timeScale(1.0f);
  take({"PreFailed", "CanvasGlobal/PreFailed", [lm] { lm->Limit = 0; }}, 0.6f);
  take({"MenuFailed", "CanvasGlobal/MenuFailed", {}}, 0.6f);
  take({"MenuGameOver", "Canvas/MenuGameOver", {}}, 0.6f);
  take({"MenuComplete", "CanvasGlobal/MenuComplete",
        [lm] {
          LevelManager::Score = 4200;
          lm->stars = 3;
        }},
       2.5f);
  fs::remove_all(data, ec);
  // The scene goes before the display it draws on: nothing of it is left allocated at exit.
  engine::World::Reset();
  engine::Resources::ClearCache();
  return failures == 0 ? 0 : 1;
}
