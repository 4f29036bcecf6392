// The queue of boost uses the game server has not taken yet, and their sending.
#include "session/pending_boost_uses.h"

#include <array>
#include <memory>

#include "common/gam_state.h"
#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "net/server_api.h"
#include "session/change_id.h"
#include "session/offline_session.h"
#include "session/stored_queue.h"
#include "session/unsettled_purchases.h"

namespace prismdrop {

namespace {

constexpr std::array kCountedKinds{BoostType::Colorful_bomb, BoostType::Stripes,
                                   BoostType::Packages};

bool ParseEntry(std::string_view entry, BoostUse* out) {
  const size_t slash = entry.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view kind = entry.substr(0, slash);
  const std::optional<uint64_t> id = engine::ParseWholeNumber<uint64_t>(entry.substr(slash + 1));
  if (!id || *id == 0) return false;
  for (const BoostType type : kCountedKinds) {
    if (BoostTypeName(type) == kind) {
      *out = BoostUse{type, *id};
      return true;
    }
  }
  return false;
}

void StorePendingBoostUses(const std::vector<BoostUse>& uses) {
  StoreQueueText(kPendingBoostUsesKey, FormatBoostUses(uses));
}

// The uses from `first` on are not on the server: the session shows them taken off its record.
void TakeOff(const std::vector<BoostUse>& uses, size_t first) {
  for (size_t i = first; i < uses.size(); ++i) {
    uint32_t* count = SessionBoostCount(uses[i].type);
    if (*count > 0) --*count;
  }
}

// A send of waiting uses lives in the answers of its calls: each holds its token, so the send is
// on its way while one is alive (also when a facade that goes drops the answers).
struct SendToken {};
std::weak_ptr<SendToken> currentSend;

std::shared_ptr<SendToken> BeginSend() {
  auto token = std::make_shared<SendToken>();
  currentSend = token;
  return token;
}

// One step of a send: the session holds the server's record. An unsettled purchase goes first,
// with the record as it is; else the first waiting use is taken off it and sent (the request is
// filled at once). Then the uses not sent are taken off for the player.
void SendNext(ServerApi& api, std::shared_ptr<SendToken> token, const BoostUsesDone& onDone) {
  const bool settling =
      SettleOldestPurchase(api, [&api, token, onDone](const std::optional<ServerError>& error) {
        if (!error) return SendNext(api, token, onDone);
        OfflineSession::StoreRecord();
        if (onDone) onDone(error);
      });
  if (settling) return TakeOff(LoadPendingBoostUses(), 0);
  std::vector<BoostUse> pending = LoadPendingBoostUses();
  while (!pending.empty() && *SessionBoostCount(pending.front().type) == 0) {
    engine::LogWarning("ECONOMY: a waiting ", BoostTypeName(pending.front().type),
                       " use dropped: the server's record has none left");
    pending.erase(pending.begin());
    StorePendingBoostUses(pending);
  }
  if (pending.empty()) {
    token.reset();
    OfflineSession::StoreRecord();
    if (onDone) onDone(std::nullopt);
    return;
  }
  const BoostUse use = pending.front();
  --*SessionBoostCount(use.type);
  api.UpdateUserData(use.changeId, [&api, use, token, onDone](const auto& answer) {
    if (!answer.ok()) {
      engine::LogWarning("ECONOMY: waiting boost uses stay waiting: ", answer.error->what());
      OfflineSession::StoreRecord();
      if (onDone) onDone(answer.error);
      return;
    }
    if (!answer.reply.success()) {
      engine::LogWarning("ECONOMY: the server refused a waiting ", BoostTypeName(use.type),
                         " use; the session holds its record");
    }
    std::vector<BoostUse> rest = LoadPendingBoostUses();
    if (!rest.empty() && rest.front() == use) rest.erase(rest.begin());
    StorePendingBoostUses(rest);
    SendNext(api, token, onDone);  // the session holds the server's record from the reply
  });
  TakeOff(pending, 1);
}

}  // namespace

std::vector<BoostUse> ParseBoostUses(const std::string& text, std::vector<std::string>* errors) {
  return ParseEntries(text, "kind/change id", errors, &ParseEntry);
}

std::string FormatBoostUses(const std::vector<BoostUse>& uses) {
  return FormatEntries(uses, [](std::ostream& out, const BoostUse& use) {
    out << BoostTypeName(use.type) << '/' << use.changeId;
  });
}

std::vector<BoostUse> LoadPendingBoostUses() {
  return LoadQueue(kPendingBoostUsesKey, &ParseBoostUses);
}

uint32_t* SessionBoostCount(BoostType type) {
  switch (type) {
    case BoostType::Packages:
      return &GamState::Item_Packages;
    case BoostType::Stripes:
      return &GamState::Item_Stripes;
    case BoostType::Colorful_bomb:
      return &GamState::Item_ColorfulBomb;
    default:
      return nullptr;
  }
}

void ReportBoostUse(BoostType type, bool hold) {
  std::vector<BoostUse> pending = LoadPendingBoostUses();
  pending.push_back({type, NewChangeId()});
  StorePendingBoostUses(pending);  // kept before the call: a use is never lost
  OfflineSession::StoreRecord();
  if (hold || BoostUsesInFlight()) return;
  if (ServerApi::Instance == nullptr) {
    engine::LogWarning("ECONOMY: no server facade; the ", BoostTypeName(type), " use waits");
    return;
  }
  if (pending.size() > 1) {
    // Earlier uses waited: the session shows the server's record less all of them, so the
    // server's record is read first.
    ServerApi::Instance->GetUserInfo([token = BeginSend()](const auto& info) {
      if (!info.ok()) {
        engine::LogWarning("ECONOMY: waiting boost uses stay waiting: ", info.error->what());
        return;
      }
      SendNext(*ServerApi::Instance, token, {});
    });
    return;
  }
  // The session holds the server's record less this use: one step sends it.
  ++*SessionBoostCount(type);
  SendNext(*ServerApi::Instance, BeginSend(), {});
}

bool BoostUsesInFlight() {
  return !currentSend.expired();
}

void SendPendingBoostUses(ServerApi& api, BoostUsesDone onDone) {
  SendNext(api, BeginSend(), onDone);
}

void TakeOffPendingBoostUses() {
  TakeOff(LoadPendingBoostUses(), 0);
}

}  // namespace prismdrop
