// Level results that did not reach the game server (the call failed), kept in the stored
// settings until a later report succeeds, so a won level is never lost for the server. Each
// carries its change id, so that a result whose reply was lost counts once when sent again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/server_error.h"

namespace prismdrop {

// Stored-settings key (text) of the results waiting to be sent: "stage/score/stars/change id"
// entries separated by ';', for example "12/3450/3/81985529216486895;13/800/1/42". An entry
// without its fourth part (kept before results had ids) is sent without an id.
inline constexpr const char* kPendingStageResultsKey = "PendingStageResults";

// What the player is told when a level's result could not be sent while the game is online.
inline constexpr const char* kResultKeptNotice =
    "Couldn't send your result to the game server — it's kept and sent later.";

struct StageResult {
  uint32_t stage = 0;
  uint32_t score = 0;
  uint32_t star = 0;
  uint64_t changeId = 0;  // 0: none
  bool operator==(const StageResult&) const = default;
};

// Parses the stored text; malformed entries are skipped and each named in `errors`.
std::vector<StageResult> ParseStageResults(const std::string& text,
                                           std::vector<std::string>* errors);
std::string FormatStageResults(const std::vector<StageResult>& results);
// Adds `result`; an entry of the same stage keeps the better score and the better stars, since
// the server keeps a level's best anyway. When that raises what the entry holds, the entry takes
// `result`'s change id: the server may hold the entry's old change already.
void MergeStageResult(std::vector<StageResult>& results, const StageResult& result);

// The waiting results in the stored settings (malformed entries logged and dropped).
std::vector<StageResult> LoadPendingStageResults();
// Stores `results` (an empty list removes the key) and saves the settings.
void StorePendingStageResults(const std::vector<StageResult>& results);

class ServerApi;
// What a send of the waiting results ends with: the error of the first failure, or nullopt.
using PendingResultsDone = std::function<void(const std::optional<ServerError>&)>;
// Sends the waiting results to the server, oldest first, each one dropped from the stored queue
// once the server has taken it; the answers come on later frames. The server keeps a level's
// best, so a result sent again after a lost reply changes nothing there. Stops at the first
// failure (the result it failed on stays waiting) and gives it to `onDone`.
void SendPendingStageResults(ServerApi& api, PendingResultsDone onDone);

}  // namespace prismdrop
