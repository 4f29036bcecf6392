// The session record's state machine, counters, ranking and the copy of the user record.
#include "common/gam_state.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"

namespace prismdrop {

namespace {

int ToSettingsInt(uint32_t value) {
  return static_cast<int>(std::min<uint32_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

std::map<std::string, int> GamState::GameStateDic;
uint32_t GamState::G_Gems = 0;
uint32_t GamState::Item_ColorfulBomb = 0;
uint32_t GamState::Item_Stripes = 0;
uint32_t GamState::Item_Packages = 0;
uint32_t GamState::PlayStar = 0;
int GamState::LifePize = 12;
std::optional<User::GetUserRankListReply> GamState::rankData;
int GamState::CurGameState = 1;
int GamState::LastGameState = 3;

void GamState::BuildStateTable() {
  GameStateDic = {{"S_IDLE", 1}, {"S_GAME", 2}, {"S_RESULT", 3}, {"S_MENU", 4}};
}

int GamState::StateNumber(const std::string& name) {
  const auto it = GameStateDic.find(name);
  return it == GameStateDic.end() ? -1 : it->second;
}

void GamState::nextState() {
  LastGameState = CurGameState;
  // Looked up by name: a state missing from the table never matches.
  const int idle = StateNumber("S_IDLE");
  const int game = StateNumber("S_GAME");
  const int result = StateNumber("S_RESULT");
  const int menu = StateNumber("S_MENU");
  if (idle != -1 && CurGameState == idle) {
    CurGameState = game;
  } else if (game != -1 && CurGameState == game) {
    CurGameState = result;
  } else if (result != -1 && CurGameState == result) {
    CurGameState = idle;
  } else if (menu != -1 && CurGameState == menu) {
    CurGameState = idle;
  } else {
    engine::Log("State Error State : " + std::to_string(CurGameState));
  }
}

void GamState::setState(int state) {
  const int previous = CurGameState;
  LastGameState = CurGameState;
  for (const auto& [name, number] : GameStateDic) {
    if (number == state) {
      CurGameState = state;
      return;
    }
  }
  engine::Log("State Error State : " + std::to_string(previous) +
              " & Input State : " + std::to_string(state));
}

void GamState::setItem(int type, uint32_t num) {
  switch (type) {
    case 0:
      G_Gems = num;
      break;
    case 1:
      Item_ColorfulBomb = num;
      break;
    case 2:
      Item_Stripes = num;
      break;
    case 3:
      Item_Packages = num;
      break;
    default:
      break;
  }
}

void GamState::setRecord(const User::GameInfo& info) {
  G_Gems = info.coin_a();
  Item_ColorfulBomb = info.item_a();
  Item_Stripes = info.item_b();
  Item_Packages = info.item_c();
}

void GamState::setRankData(const User::GetUserRankListReply& result) {
  rankData = result;
  if (result.has_user_rank() && result.user_rank().total_count() != 0) {
    PlayStar = result.user_rank().total_count();
  }
  engine::Log("PlayStar : " + std::to_string(PlayStar));
}

std::string GamState::GetLevelKey(int number) {
  char key[48];
  std::snprintf(key, sizeof key, "Level.%03d.StarsCount", number);
  return key;
}

std::string GamState::GetScoreKey(int number) {
  return "Score" + std::to_string(number);
}

void GamState::setUserData(const User::GetUserInfoReply& result, bool first) {
  const User::UserData& data = result.data();
  if (data.has_info_data()) setRecord(data.info_data());
  if (!first) return;
  for (const User::StageInfo& stage : data.stagelist()) {
    // Stage numbers, stars and scores are unsigned on the wire; the settings keep ints, so a
    // value past the int range is kept at its largest value rather than turning negative.
    const int number = ToSettingsInt(stage.stagenum());
    engine::Settings::SetInt(GetLevelKey(number), ToSettingsInt(stage.star_count()));
    engine::Settings::SetInt(GetScoreKey(number), ToSettingsInt(stage.score()));
    engine::Log("First Play Game !!!" + std::to_string(stage.star_count()));
  }
  // Saved at once: the progress just restored is written nowhere else, and the device will not
  // ask the server for it again.
  engine::Settings::Save();
  engine::Log("First Play Game !!!");
  if (!engine::SceneManager::LoadScene("game")) {
    engine::LogError("Session: progress restored, but the scene \"game\" could not be opened");
  }
}

void GamState::Reset() {
  GameStateDic.clear();
  G_Gems = Item_ColorfulBomb = Item_Stripes = Item_Packages = PlayStar = 0;
  LifePize = 12;
  rankData.reset();
  CurGameState = 1;
  LastGameState = 3;
}

}  // namespace prismdrop
