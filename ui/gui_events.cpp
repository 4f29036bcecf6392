// The main buttons' handlers.
#include "ui/gui_events.h"

#include <cstdint>

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"
#include "net/game_messages.h"
#include "session/sign_in_sequence.h"
#include "ui/missions_panel.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

namespace {

constexpr int kLeaderRows = 5;

void Show(const char* path) {
  if (engine::GameObject* panel = engine::GameObject::Find(path)) panel->SetActive(true);
}

// Sets the Text on the object at `path` (a scene path); nothing when either is missing.
void SetText(const std::string& path, const std::string& value) {
  engine::GameObject* obj = engine::GameObject::Find(path);
  auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
  if (text) text->text = value;
}

void FillLeaderRows(const User::GetUserRankListReply& ranking) {
  const auto& list = ranking.rank_list();
  if (list.empty()) return;  // rows keep what they showed before
  for (int i = 1; i <= kLeaderRows; ++i) {
    const std::string row = "CanvasGlobal/Leaderboard/Image/Leader" + std::to_string(i);
    engine::GameObject* rowObject = engine::GameObject::Find(row);
    if (rowObject == nullptr) continue;
    if (list.size() < i) {
      rowObject->SetActive(false);
      continue;
    }
    const User::RankInfo& entry = list.Get(i - 1);
    SetText(row + "/Score", std::to_string(entry.total_count()));
    SetText(row + "/ID", MaskedPlayerName(entry.player_name()));
    rowObject->SetActive(true);
  }
}

// The level engine's social switch. Social features are off while the engine has no such
// setting (the default there is off as well).
template <class Engine>
bool SocialEnabled(const Engine& levelEngine) {
  if constexpr (requires(const Engine& e) { e.FacebookEnable; }) {
    return levelEngine.FacebookEnable;
  } else {
    return false;
  }
}

}  // namespace

std::string MaskedPlayerName(std::string_view name) {
  size_t end = 0;
  for (int characters = 0; end < name.size() && characters < 6; ++characters) {
    ++end;  // past the lead byte, then past its continuation bytes
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(name.substr(0, end)) + "*****";
}

bool GUIEvents::OpenMenuState() {
  if (GamState::GameStateDic.empty()) GamState::BuildStateTable();
  if (GamState::getState() != GamState::StateNumber("S_IDLE")) return false;
  GamState::setState(GamState::StateNumber("S_MENU"));
  ui::PlayClick();
  return true;
}

void GUIEvents::SettingsMenu() {
  if (OpenMenuState()) Show("CanvasGlobal/Settings");
}

void GUIEvents::MissionMenu() {
  if (!OpenMenuState()) return;
  if (engine::GameObject* panel = engine::GameObject::Find("CanvasGlobal/Missions")) {
    MissionMessage::FillPanel(*panel);
    panel->SetActive(true);
  }
}

void GUIEvents::AchievementMenu() {
  if (!OpenMenuState()) return;
  if (const auto& missions = GameMessages::GameMission) {
    SetText("CanvasGlobal/Achievement/Image/AchCondition1",
            std::to_string(missions->star_pass().current_step()));
    SetText("CanvasGlobal/Achievement/Image/AchCondition2",
            std::to_string(missions->stage().current_step()));
  }
  Show("CanvasGlobal/Achievement");
}

void GUIEvents::LeaderboardMenu() {
  if (!OpenMenuState()) return;
  if (const auto& ranking = GamState::rankData) {
    FillLeaderRows(*ranking);
    if (GamState::PlayStar != 0 && ranking->has_user_rank()) {
      // The server counts ranks from 0, the panel from 1.
      const uint64_t rank = uint64_t{ranking->user_rank().rank_num()} + 1;
      SetText("CanvasGlobal/Leaderboard/Image/useRank", std::to_string(rank));
      SetText("CanvasGlobal/Leaderboard/Image/userScore",
              std::to_string(ranking->user_rank().total_count()));
    }
  }
  Show("CanvasGlobal/Leaderboard");
}

void GUIEvents::Play() {
  SignInSequence::Play(gameObject());
}

void GUIEvents::Pause() {
  ui::PlayClick();
  // Pausing means something only while a level is played; without a level engine none is.
  if (LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing) {
    Show("CanvasGlobal/MenuPause");
  }
}

void GUIEvents::Update() {
  const std::string& own = name();
  if (own != "FaceBook" && own != "Share" && own != "FaceBookLogout") return;
  if (!SocialEnabled(LevelManager::Get())) gameObject().SetActive(false);
}

}  // namespace prismdrop
