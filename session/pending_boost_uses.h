// Boost uses the game server has not taken yet. Using a boost the player owns never waits for
// the server: the use is taken off the session's count at once and uploaded with a change id of
// its own; when the upload fails (offline, an outage, a lost reply) the use waits in the stored
// settings and is sent again, with the same id, once the server answers: at the next sign-in
// (after the server's record was read, before the session keeps it), at the next use and before
// a purchase (after its answer). The server applies each id once, so a use whose reply was lost is
// spent once.
//
// While uses wait, the session shows the server's record less those uses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/boost_type.h"
#include "net/server_error.h"

namespace prismdrop {

class ServerApi;

// Stored-settings key (text) of the waiting uses: "kind/change id" entries separated by ';',
// the kind by its enumeration name, for example "Stripes/81985529216486895;Packages/42".
inline constexpr const char* kPendingBoostUsesKey = "PendingBoostUses";

struct BoostUse {
  BoostType type = BoostType::None;  // one of the counted kinds
  uint64_t changeId = 0;
  bool operator==(const BoostUse&) const = default;
};

// The text form; malformed entries are skipped and each named in `errors`.
std::vector<BoostUse> ParseBoostUses(const std::string& text, std::vector<std::string>* errors);
std::string FormatBoostUses(const std::vector<BoostUse>& uses);
// The waiting uses in the stored settings (malformed entries logged and dropped).
std::vector<BoostUse> LoadPendingBoostUses();

// The session's count of a counted boost kind; nullptr for the kinds nobody counts.
uint32_t* SessionBoostCount(BoostType type);

// Tells the server that one boost of `type` was used; the session's count is already lower.
// The use is stored first, so it is never lost; it goes to the server at once unless a send of
// waiting uses is on its way (that send takes it too) or `hold` is set (a purchase waits for its
// answer and sends the waiting uses after it). A failure leaves it waiting (logged).
void ReportBoostUse(BoostType type, bool hold = false);

// Whether a send of the waiting uses is on its way.
bool BoostUsesInFlight();
// What a send of the waiting uses ends with: the error of the first failure, or nullopt.
using BoostUsesDone = std::function<void(const std::optional<ServerError>&)>;
// Settles the unsettled purchases (session/unsettled_purchases.h), then sends the waiting uses,
// oldest first, each as the session's record less that use, and drops each the server answered
// (a use the record has no boost left for is dropped with a log line: another device spent it).
// The session must hold the server's record as just read or answered. The answers come on later
// frames; while the uses wait, the session shows them taken off. Stops at the first failure (the
// purchases and uses not sent stay waiting) and gives it to `onDone`.
void SendPendingBoostUses(ServerApi& api, BoostUsesDone onDone);
// Takes the waiting uses off the session's counts: the session has just taken the server's record.
void TakeOffPendingBoostUses();

}  // namespace prismdrop
