// MissionMessage: the missions panel ("CanvasGlobal/Missions"). Four rows (daily login reward,
// seven-day login, star pass, stage missions) show from the cached mission record whether their
// reward can be collected now, and their prize buttons claim it from the game server. The
// panel's look is computed when it opens and changed only by claims.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "net/server_error.h"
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

// The answer to a claim: whether the server granted it and how many gems it added, or the
// error of a call that failed (then nothing was claimed).
struct ClaimAnswer {
  bool granted = false;
  int gems = 0;
  std::optional<ServerError> error;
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
  // collected and no claim of this panel is on its way (a second tap never claims twice). When
  // the answer comes, on a later frame, the row is locked whatever the server answered, and a
  // granted reward's gems fly from the row to the gem counter with the cash sound. A failed call
  // leaves the row and the record as they were and shows kClaimFailedNotice.
  void getMissionPrize(int type);
  // Whether a claim of this panel waits for the server's answer.
  bool claimInFlight() const { return claimInFlight_; }

  // Sends the claim of row `row` and hands its answer to `answered` on a later frame. Rows 1
  // and 2 also clear their cached flag, so the row stays locked on reopening until the next
  // record fetch; rows 3 and 4 refetch the record on success (inside the facade).
  static void Claim(int row, std::function<void(const ClaimAnswer&)> answered);

 private:
  // The answer of this panel's claim of row `row`.
  void Claimed(int row, const ClaimAnswer& answer);

  bool claimInFlight_ = false;
};

// What a claim whose call failed tells the player.
inline constexpr const char* kClaimFailedNotice =
    "Can't reach the game server. The reward is still there; try again in a moment.";

}  // namespace prismdrop
