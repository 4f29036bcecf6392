// GamState::checkResult: reporting a finished level to the server. It sits above the facade,
// so it lives in the session library rather than beside the rest of GamState.
#include <algorithm>
#include <memory>

#include "common/gam_state.h"
#include "engine/core/log.h"
#include "net/server_api.h"
#include "session/change_id.h"
#include "session/offline_session.h"
#include "session/pending_stage_results.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

// Drops `sent` from the stored queue. The queue is read again because a level may have been
// added while the report was on its way.
void ForgetSent(const StageResult& sent) {
  std::vector<StageResult> pending = LoadPendingStageResults();
  const auto found = std::find(pending.begin(), pending.end(), sent);
  if (found == pending.end()) return;
  pending.erase(found);
  StorePendingStageResults(pending);
}

// Sends the stored queue's oldest result, and on its answer the next one, until the queue is
// empty or a report fails.
void SendOldest(ServerApi& api, PendingResultsDone onDone) {
  const std::vector<StageResult> pending = LoadPendingStageResults();
  if (pending.empty()) {
    if (onDone) onDone(std::nullopt);
    return;
  }
  const StageResult oldest = pending.front();
  api.SetStageInfo(oldest.stage, oldest.score, oldest.star, oldest.changeId,
                   [&api, oldest, onDone](const CallResult<User::SetStageInfoReply>& answer) {
                     // The server took the result also when a refresh chained to the report
                     // failed afterwards.
                     if (answer.ok() || answer.error->call() != "SetStageInfo") ForgetSent(oldest);
                     if (!answer.ok()) {
                       if (onDone) onDone(answer.error);
                       return;
                     }
                     SendOldest(api, onDone);
                   });
}

}  // namespace

void SendPendingStageResults(ServerApi& api, PendingResultsDone onDone) {
  SendOldest(api, std::move(onDone));
}

// The result joins the queue first and the queue is sent: whatever happens to the report, the
// session leaves the result state at once, and a result that could not be sent waits on the
// device for the next report instead of keeping the player from playing on.
void GamState::checkResult(uint32_t stage, uint32_t score, uint32_t star) {
  engine::Log("checkResult", stage, "/", score, "/", star, "/");
  std::vector<StageResult> pending = LoadPendingStageResults();
  MergeStageResult(pending, {stage, score, star, NewChangeId()});
  StorePendingStageResults(pending);
  nextState();
  if (ServerApi::Instance == nullptr) {
    engine::LogWarning("checkResult: no ServerApi exists; the result stays queued");
    return;
  }
  SendPendingStageResults(*ServerApi::Instance, [](const std::optional<ServerError>& error) {
    if (!error) return;
    const bool kept = error->call() == "SetStageInfo";
    engine::LogWarning("checkResult: ", error->what(),
                       kept ? "; the level result stays queued" : "");
    // Offline, the map's mark says it already; a notice every level would be noise.
    if (kept && !OfflineSession::active()) Notice::Show(kResultKeptNotice);
  });
}

}  // namespace prismdrop
