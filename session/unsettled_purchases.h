// Purchases whose outcome the device does not know. A purchase's upload that fails in a way the
// server may already have applied it (the reply lost, the deadline passed) is sent once more with
// the same change id; when that fails too, the player is told that nothing was charged and the
// purchase's id waits here. The next send of the waiting changes (at sign-in, the next boost use
// or purchase) settles it first: the server's record goes up unchanged with that id. An id the
// server never saw then changes nothing, and the purchase can no longer be applied later; an id
// it applied before is answered `repeated`: the purchase did go through, the session takes the
// server's record (the boosts bought are in it) and the player is told what it cost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/server_error.h"

namespace prismdrop {

class ServerApi;

// Stored-settings key (text) of the unsettled purchases: "change id/gems" entries separated by
// ';', for example "81985529216486895/12;42/10".
inline constexpr const char* kUnsettledPurchasesKey = "UnsettledPurchases";

struct UnsettledPurchase {
  uint64_t changeId = 0;
  uint32_t gems = 0;  // what it would have cost
  bool operator==(const UnsettledPurchase&) const = default;
};

// The text form; malformed entries are skipped and each named in `errors`.
std::vector<UnsettledPurchase> ParseUnsettledPurchases(const std::string& text,
                                                       std::vector<std::string>* errors);
std::string FormatUnsettledPurchases(const std::vector<UnsettledPurchase>& purchases);
// The unsettled purchases in the stored settings (malformed entries logged and dropped).
std::vector<UnsettledPurchase> LoadUnsettledPurchases();
// Adds `purchase` to the stored ones, saved at once.
void KeepUnsettledPurchase(const UnsettledPurchase& purchase);

// What the player is told when an unsettled purchase turns out to have gone through.
std::string WentThroughNotice(uint32_t gems);

// Settles the oldest unsettled purchase: false when none waits. Otherwise its id goes to the
// server with the session's record (which must be the server's record as just read or
// answered) and `then` gets nullopt once the server answered (the purchase is dropped), or the
// call's error (it keeps waiting), on a later frame.
bool SettleOldestPurchase(ServerApi& api,
                          std::function<void(const std::optional<ServerError>&)> then);

}  // namespace prismdrop
