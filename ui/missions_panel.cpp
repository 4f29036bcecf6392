// Filling the missions panel and claiming its rewards.
#include "ui/missions_panel.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/graphics/button.h"
#include "engine/graphics/image.h"
#include "engine/graphics/text.h"
#include "net/game_messages.h"
#include "net/server_api.h"

namespace {

// The row's object under the panel: "Image/MissionTxt<row>/<part>".
engine::GameObject* RowPart(engine::GameObject& panel, int row, const char* part) {
  const std::string path = "Image/MissionTxt" + std::to_string(row) + "/" + part;
  engine::Transform* t = panel.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void SetProgress(engine::GameObject& panel, int row, uint32_t step) {
  engine::GameObject* obj = RowPart(panel, row, "MissCurrent");
  if (auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr) {
    text->text = std::to_string(step);
  }
}

// Whether the cached record says the reward of `row` can be collected now.
bool CanCollect(const ::GameMission::GetMissionInfoReply& m, int row) {
  switch (row) {
    case MissionMessage::kDailyLogin:
      return m.daily_login().can_collect();
    case MissionMessage::kSevenDayLogin:
      return m.seven_day_login().can_collect();
    case MissionMessage::kStarPass:
      return m.star_pass().can_collect();
    case MissionMessage::kStage:
      return m.stage().can_collect();
    default:
      return false;
  }
}

// Sends the claim of `row` to the server. Rows 1 and 2 also clear their cached flag, so the row
// stays locked on reopening until the next record fetch; rows 3 and 4 refetch the record on
// success (inside the facade).
void Claim(int row) {
  ServerApi& api = *ServerApi::Instance;
  switch (row) {
    case MissionMessage::kDailyLogin:
      api.GetMissionDailyLoginReward();
      if (auto& m = GameMessages::GameMission) m->mutable_daily_login()->set_can_collect(false);
      break;
    case MissionMessage::kSevenDayLogin:
      api.GetMissionSevenDayLogin();
      if (auto& m = GameMessages::GameMission) m->mutable_seven_day_login()->set_can_collect(false);
      break;
    case MissionMessage::kStarPass:
      api.GetMissionStarPass();
      break;
    case MissionMessage::kStage:
      api.GetMissionRewardStage();
      break;
    default:
      break;
  }
}

}  // namespace

void MissionMessage::SetRowLook(engine::GameObject& panel, int row, bool open) {
  if (engine::GameObject* lock = RowPart(panel, row, "MissionLock")) lock->SetActive(!open);
  engine::GameObject* button = RowPart(panel, row, "MissionPrizeBtn");
  if (button == nullptr) return;
  for (auto* clickable : button->GetComponentsInChildren<engine::Button>(true)) {
    clickable->interactable = open;
  }
  const engine::Color look = open ? engine::Color::white() : engine::Color{0.5f, 0.5f, 0.5f, 1.0f};
  for (auto* image : button->GetComponentsInChildren<engine::Image>(true)) image->color(look);
}

void MissionMessage::FillPanel(engine::GameObject& panel) {
  const auto& record = GameMessages::GameMission;
  if (!record) return;
  for (int row : {kDailyLogin, kSevenDayLogin, kStarPass}) {
    SetRowLook(panel, row, CanCollect(*record, row));
  }
  SetProgress(panel, kStarPass, record->star_pass().current_step());
  const auto& stage = record->stage();
  SetRowLook(panel, kStage, stage.can_collect());
  // The stage prize picture changes once the steps reach the big reward.
  if (stage.current_step() >= (stage.can_collect() ? 11 : 10)) {
    if (engine::GameObject* prize = RowPart(panel, kStage, "MissionPrize")) prize->SetActive(false);
    if (engine::GameObject* prize = RowPart(panel, kStage, "MissionPrize1")) prize->SetActive(true);
  }
  SetProgress(panel, kStage, stage.current_step());
}

void MissionMessage::getMissionPrize(int type) {
  const auto& record = GameMessages::GameMission;
  if (!record || !CanCollect(*record, type)) return;
  if (ServerApi::Instance == nullptr) {
    engine::LogError("Missions: no ServerApi exists; the program creates it at start");
    return;
  }
  Claim(type);  // throws on a failed call: the row stays as it is
  SetRowLook(gameObject(), type, false);
}
