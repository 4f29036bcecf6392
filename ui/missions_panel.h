// MissionMessage: the missions panel ("CanvasGlobal/Missions"). Four rows (daily login reward,
// seven-day login, star pass, stage missions) show from the cached mission record whether their
// reward can be collected now, and their prize buttons claim it from the game server. The
// panel's look is computed when it opens and changed only by claims.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "proto/GameMission.pb.h"

namespace engine {
class GameObject;
}

namespace prismdrop {

// What a row says of its mission, from the server's record: the steps ("of 14 steps", stepped
// rows only), the goal on offer or reached ("Goal: 10 stars", "5 stars reached!", "All steps
// done") and the gems of the reward on offer (0 when none is left).
struct MissionRowWords {
  std::string steps;
  std::string goal;
  int reward = 0;
};
MissionRowWords RowWords(const ::GameMission::GetMissionInfoReply& record, int row);

// The answer to a claim: whether the server granted it and how many gems it added.
struct ClaimAnswer {
  bool granted = false;
  int gems = 0;
};

class MissionMessage : public engine::Component {
 public:
  // Rows, as the prize buttons number them.
  static constexpr int kDailyLogin = 1, kSevenDayLogin = 2, kStarPass = 3, kStage = 4;

  // Gives every row of `panel` its look and progress from the cached mission record; without a
  // record the rows stay as the scene set them up.
  static void FillPanel(engine::GameObject& panel);
  // Gives row `row` (1 to 4) of `panel` the open look (lock hidden, button clickable and white)
  // or the locked one (lock shown, button not clickable and grey).
  static void SetRowLook(engine::GameObject& panel, int row, bool open);

  // The prize button of row `type` claims its reward, when the cached record says it can be
  // collected. When the answer comes the row is locked whatever the server answered, and a
  // granted reward's gems fly from the row to the gem counter with the cash sound. A failing
  // server call throws ServerError and leaves the row and the record as they were.
  void getMissionPrize(int type);

  // Sends the claim of row `row` and hands its answer to `answered` (with today's blocking facade
  // before returning; an asynchronous one answers on a later frame). Rows 1 and 2 also clear
  // their cached flag, so the row stays locked on reopening until the next record fetch; rows 3
  // and 4 refetch the record on success (inside the facade).
  static void Claim(int row, const std::function<void(const ClaimAnswer&)>& answered);
};

}  // namespace prismdrop
