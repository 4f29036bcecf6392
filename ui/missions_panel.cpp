// Filling the missions panel from the server's mission record and claiming its rewards.
#include "ui/missions_panel.h"

#include <string>

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/graphics/button.h"
#include "engine/graphics/image.h"
#include "engine/graphics/text.h"
#include "net/game_messages.h"
#include "net/player_wait.h"
#include "net/server_api.h"
#include "ui/notice.h"
#include "ui/reward_flight.h"

namespace prismdrop {

namespace {

// The row's object under the panel: "Image/MissionTxt<row>/<part>".
engine::GameObject* RowPart(engine::GameObject& panel, int row, const char* part) {
  const std::string path = "Image/MissionTxt" + std::to_string(row) + "/" + part;
  engine::Transform* t = panel.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void SetRowText(engine::GameObject& panel, int row, const char* part, const std::string& value) {
  engine::GameObject* obj = RowPart(panel, row, part);
  if (auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr) text->text = value;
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

// A stepped mission's words. The server counts `current_step` as the steps collected, plus one
// while the next step's goal is reached and waits to be collected, so the step on offer is
// `current_step` - 1 while one can be collected and `current_step` otherwise.
template <typename Stepped>
MissionRowWords SteppedWords(const Stepped& m, const char* unit, const char* goalWords,
                             const char* reachedWords) {
  MissionRowWords words;
  const int count = m.mission_list_size();
  words.steps = "of " + std::to_string(count) + " steps";
  const int offered = m.can_collect() ? m.current_step() - 1 : m.current_step();
  if (offered < 0 || offered >= count) {
    words.goal = "All steps done";
    return words;
  }
  const auto& step = m.mission_list(offered);
  const std::string amount = std::to_string(step.step_goal()) + " " + unit;
  words.goal = m.can_collect() ? amount + reachedWords : goalWords + amount;
  words.reward = step.reward();
  return words;
}

}  // namespace

MissionRowWords RowWords(const ::GameMission::GetMissionInfoReply& record, int row) {
  switch (row) {
    case MissionMessage::kDailyLogin: {
      const auto& m = record.daily_login();
      return {"", m.can_collect() ? "Ready to claim" : "Back tomorrow", m.mission().reward()};
    }
    case MissionMessage::kSevenDayLogin: {
      const auto& m = record.seven_day_login();
      const std::string days = std::to_string(m.mission().step_goal()) + " days";
      return {"", m.can_collect() ? days + " played!" : "Play on " + days, m.mission().reward()};
    }
    case MissionMessage::kStarPass:
      return SteppedWords(record.star_pass(), "stars", "Goal: ", " reached!");
    case MissionMessage::kStage:
      return SteppedWords(record.stage(), "levels", "Goal: win ", " won!");
    default:
      return {};
  }
}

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
  SetRowText(panel, kStarPass, "MissCurrent", std::to_string(record->star_pass().current_step()));
  const auto& stage = record->stage();
  SetRowLook(panel, kStage, stage.can_collect());
  // The stage prize picture changes once the steps reach the big reward.
  if (stage.current_step() >= (stage.can_collect() ? 11 : 10)) {
    if (engine::GameObject* prize = RowPart(panel, kStage, "MissionPrize")) prize->SetActive(false);
    if (engine::GameObject* prize = RowPart(panel, kStage, "MissionPrize1")) prize->SetActive(true);
  }
  SetRowText(panel, kStage, "MissCurrent", std::to_string(stage.current_step()));
  for (int row : {kDailyLogin, kSevenDayLogin, kStarPass, kStage}) {
    const MissionRowWords words = RowWords(*record, row);
    SetRowText(panel, row, "Steps", words.steps);
    SetRowText(panel, row, "Goal", words.goal);
    SetRowText(panel, row, "RewardCount",
               words.reward > 0 ? "+" + std::to_string(words.reward) : "");
  }
}

namespace {

// What the answer of a claim does to the cached record: rows 1 and 2 clear their flag whatever
// the server said (rows 3 and 4 refetch the record on success, inside the facade). A failed
// call changes nothing.
void ClearCachedFlag(int row) {
  auto& m = GameMessages::GameMission;
  if (!m) return;
  if (row == MissionMessage::kDailyLogin) m->mutable_daily_login()->set_can_collect(false);
  if (row == MissionMessage::kSevenDayLogin) m->mutable_seven_day_login()->set_can_collect(false);
}

// The answer of a claim of `row`, as `answered` takes it; the player waits until it comes.
template <class Reply>
OnAnswer<Reply> AnswerOfClaim(int row, std::function<void(const ClaimAnswer&)> answered) {
  const auto gemsBefore = static_cast<int64_t>(GamState::G_Gems);
  return [row, answered, gemsBefore, wait = PlayerWait::Begin()](const CallResult<Reply>& result) {
    ClaimAnswer answer;
    answer.error = result.error;
    if (result.ok()) {
      ClearCachedFlag(row);
      answer.granted = result.reply.success();
      answer.gems = static_cast<int>(static_cast<int64_t>(GamState::G_Gems) - gemsBefore);
    }
    if (answered) answered(answer);
  };
}

}  // namespace

void MissionMessage::Claim(int row, std::function<void(const ClaimAnswer&)> answered) {
  ServerApi& api = *ServerApi::Instance;
  switch (row) {
    case kDailyLogin:
      return api.GetMissionDailyLoginReward(
          AnswerOfClaim<::GameMission::GetMissionDailyLoginRewardReply>(row, std::move(answered)));
    case kSevenDayLogin:
      return api.GetMissionSevenDayLogin(
          AnswerOfClaim<::GameMission::GetMissionSevenDayLoginReply>(row, std::move(answered)));
    case kStarPass:
      return api.GetMissionStarPass(
          AnswerOfClaim<::GameMission::GetMissionStarPassReply>(row, std::move(answered)));
    case kStage:
      return api.GetMissionRewardStage(
          AnswerOfClaim<::GameMission::GetMissionRewardStageReply>(row, std::move(answered)));
    default:
      return;
  }
}

void MissionMessage::getMissionPrize(int type) {
  const auto& record = GameMessages::GameMission;
  if (!record || !CanCollect(*record, type) || claimInFlight_) return;
  if (ServerApi::Instance == nullptr) {
    engine::LogError("Missions: no ServerApi exists; the program creates it at start");
    return;
  }
  claimInFlight_ = true;
  const engine::Handle<MissionMessage> self = this;
  Claim(type, [self, type](const ClaimAnswer& answer) {
    if (MissionMessage* panel = self.get()) panel->Claimed(type, answer);
  });
}

void MissionMessage::Claimed(int row, const ClaimAnswer& answer) {
  claimInFlight_ = false;
  if (answer.error) {
    engine::LogWarning("Missions: ", answer.error->what());
    Notice::Show(kClaimFailedNotice);
    return;
  }
  SetRowLook(gameObject(), row, false);
  if (!answer.granted) return;
  // The row's words said the reward was waiting; its steps follow when the panel opens again.
  SetRowText(gameObject(), row, "Goal", "Claimed!");
  SetRowText(gameObject(), row, "RewardCount", "");
  if (answer.gems <= 0) return;
  // The gems leave from the row's prize picture.
  engine::GameObject* prize = RowPart(gameObject(), row, "Reward");
  if (!prize || !prize->activeInHierarchy()) prize = RowPart(gameObject(), row, "MissionPrize1");
  if (!prize || !prize->activeInHierarchy()) prize = RowPart(gameObject(), row, "MissionPrize");
  RewardFlight::Launch(prize, answer.gems);
}

}  // namespace prismdrop
