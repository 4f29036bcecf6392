// The purchases whose outcome the device does not know, and their settling.
#include "session/unsettled_purchases.h"

#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "net/server_api.h"
#include "session/offline_session.h"
#include "session/stored_queue.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

// Reads "42/30" as change id 42 and 30 gems. `out` is written only once both numbers have parsed;
// an id of 0 is refused, while 0 gems is accepted.
bool ParseEntry(std::string_view entry, UnsettledPurchase* out) {
  const size_t slash = entry.find('/');
  if (slash == std::string_view::npos) return false;
  const auto id = engine::ParseWholeNumber<uint64_t>(entry.substr(0, slash));
  const auto gems = engine::ParseWholeNumber<uint32_t>(entry.substr(slash + 1));
  if (!id || *id == 0 || !gems) return false;
  *out = UnsettledPurchase{*id, *gems};
  return true;
}

void StoreUnsettledPurchases(const std::vector<UnsettledPurchase>& purchases) {
  StoreQueueText(kUnsettledPurchasesKey, FormatUnsettledPurchases(purchases));
}

// Loads the queue afresh, since purchases may have been added while the answer was on its way.
// Only a matching front entry goes, so an answer for one already removed leaves the next in place.
void Drop(const UnsettledPurchase& purchase) {
  std::vector<UnsettledPurchase> rest = LoadUnsettledPurchases();
  if (!rest.empty() && rest.front() == purchase) rest.erase(rest.begin());
  StoreUnsettledPurchases(rest);
}

}  // namespace

std::vector<UnsettledPurchase> ParseUnsettledPurchases(const std::string& text,
                                                       std::vector<std::string>* errors) {
  return ParseEntries(text, "change id/gems", errors, &ParseEntry);
}

// Purchases {42, 30} and {43, 5} become "42/30;43/5"; an empty list gives an empty text, which
// removes the stored key.
std::string FormatUnsettledPurchases(const std::vector<UnsettledPurchase>& purchases) {
  return FormatEntries(purchases, [](std::ostream& out, const UnsettledPurchase& purchase) {
    out << purchase.changeId << '/' << purchase.gems;
  });
}

std::vector<UnsettledPurchase> LoadUnsettledPurchases() {
  return LoadQueue(kUnsettledPurchasesKey, &ParseUnsettledPurchases);
}

void KeepUnsettledPurchase(const UnsettledPurchase& purchase) {
  std::vector<UnsettledPurchase> purchases = LoadUnsettledPurchases();
  // Appending keeps the oldest purchase at the front, where settling takes it.
  purchases.push_back(purchase);
  StoreUnsettledPurchases(purchases);
}

std::string WentThroughNotice(uint32_t gems) {
  return "A purchase the connection cut off went through after all: it cost " +
         std::to_string(gems) + " gems.";
}

// Returns false, without calling `then`, when nothing waits; true means a request was made for one
// purchase, and `then` gets its error or nullopt.
bool SettleOldestPurchase(ServerApi& api,
                          std::function<void(const std::optional<ServerError>&)> then) {
  const std::vector<UnsettledPurchase> waiting = LoadUnsettledPurchases();
  if (waiting.empty()) return false;
  const UnsettledPurchase purchase = waiting.front();
  api.UpdateUserData(purchase.changeId, [purchase, then](const auto& answer) {
    // The entry stays at the front, so the next attempt sends the same change id again.
    if (!answer.ok()) {
      engine::LogWarning("ECONOMY: an unsettled purchase stays unsettled: ", answer.error->what());
      if (then) then(answer.error);
      return;
    }
    // Dropped before `then` runs, so that a callback which settles again finds the next purchase.
    Drop(purchase);
    OfflineSession::StoreRecord();  // the device's copy follows what the server has
    // A repeated id means the server had already applied the purchase; otherwise this request
    // itself used up the id.
    if (answer.reply.repeated()) {
      engine::LogWarning("ECONOMY: a purchase whose answer was lost went through; it cost ",
                         purchase.gems, " gems");
      Notice::Show(WentThroughNotice(purchase.gems));
    } else {
      engine::Log("ECONOMY: a purchase whose answer was lost was never made; its id is spent");
    }
    if (then) then(std::nullopt);
  });
  return true;
}

}  // namespace prismdrop
