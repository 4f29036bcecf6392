// GamState::checkResult: reporting a finished level to the server. It sits above the facade,
// so it lives in the session library rather than beside the rest of GamState.
#include "common/gam_state.h"
#include "engine/core/log.h"
#include "net/server_api.h"
#include "session/pending_stage_results.h"

namespace prismdrop {

namespace {

// Reports one result. `delivered` becomes true once the server has taken it, also when a
// refresh chained to the report fails afterwards (the error is still raised).
void Report(ServerApi& api, const StageResult& result, bool* delivered) {
  try {
    api.SetStageInfo(result.stage, result.score, result.star);
  } catch (const ServerError& error) {
    *delivered = error.call() != "SetStageInfo";
    throw;
  }
  *delivered = true;
}

// Sends the results kept from earlier failed reports, oldest first, dropping each one the
// server has taken. Raises the first failure.
void SendPending(ServerApi& api, std::vector<StageResult>& pending) {
  while (!pending.empty()) {
    bool delivered = false;
    try {
      Report(api, pending.front(), &delivered);
    } catch (const ServerError&) {
      if (delivered) pending.erase(pending.begin());
      throw;
    }
    pending.erase(pending.begin());
  }
}

}  // namespace

void SendPendingStageResults(ServerApi& api) {
  std::vector<StageResult> pending = LoadPendingStageResults();
  const size_t before = pending.size();
  try {
    SendPending(api, pending);
  } catch (const ServerError&) {
    if (pending.size() != before) StorePendingStageResults(pending);
    throw;
  }
  if (pending.size() != before) StorePendingStageResults(pending);
}

void GamState::checkResult(uint32_t stage, uint32_t score, uint32_t star) {
  engine::Log("checkResult", stage, "/", score, "/", star, "/");
  std::vector<StageResult> pending = LoadPendingStageResults();
  const size_t pendingBefore = pending.size();
  bool delivered = false;
  // Whatever happens to the report, the session leaves the result state: a result that could
  // not be sent is kept for the next report instead of keeping the player from playing on.
  try {
    if (ServerApi::Instance == nullptr) {
      throw ServerError("SetStageInfo", grpc::StatusCode::FAILED_PRECONDITION,
                        "no ServerApi exists; the program creates it at start");
    }
    SendPending(*ServerApi::Instance, pending);
    Report(*ServerApi::Instance, {stage, score, star}, &delivered);
  } catch (const ServerError&) {
    if (!delivered) MergeStageResult(pending, {stage, score, star});
    StorePendingStageResults(pending);
    nextState();
    throw;
  }
  if (pending.size() != pendingBefore) StorePendingStageResults(pending);
  nextState();
}

}  // namespace prismdrop
