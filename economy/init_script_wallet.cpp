// InitScript: gems, boosts and their upload, stored stars, the rewarded-advertisement limit, the
// advertisement triggers, the rate prompt and the level tap on the map.
#include <limits>
#include <optional>
#include <string>

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "economy/date_time_manager.h"
#include "economy/init_script.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/graphics/ui_input.h"
#include "level/level_manager.h"
#include "net/player_wait.h"
#include "net/server_api.h"
#include "session/change_id.h"
#include "session/offline_session.h"
#include "session/pending_boost_uses.h"
#include "session/unsettled_purchases.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

void PlayCash() {
  // A scene without the sound objects (the start screen, a tool's scene) plays nothing.
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->cash);
}

// The record a purchase proposes: the session's, with `gems` taken and `count` boosts of the kind
// `counter` stands for added (none for a kind nobody counts).
User::GameInfo ProposedRecord(uint32_t gems, const uint32_t* counter, unsigned count) {
  User::GameInfo record = ServerApi::SessionRecord();
  record.set_coin_a(record.coin_a() - gems);
  const auto added = [&](uint32_t owned) {
    const uint32_t room = std::numeric_limits<uint32_t>::max() - owned;
    return owned + (count < room ? count : room);
  };
  if (counter == &GamState::Item_ColorfulBomb) record.set_item_a(added(record.item_a()));
  if (counter == &GamState::Item_Stripes) record.set_item_b(added(record.item_b()));
  if (counter == &GamState::Item_Packages) record.set_item_c(added(record.item_c()));
  return record;
}

// Handles the answer to a purchase's upload. It counts only once the server has accepted it:
// the session then holds the server's record from the reply. A failed call changed nothing; a
// refused one leaves the server's record in the session. Either way the player is told that
// nothing was charged and the caller delivers nothing.
bool PurchaseAnswered(const CallResult<User::UpdateUserDataReply>& answer) {
  if (!answer.ok()) {
    engine::LogWarning("ECONOMY: purchase not made: ", answer.error->what());
    Notice::Show(kNothingChargedNotice);
    return false;
  }
  OfflineSession::StoreRecord();  // the device's copy follows what the server has
  if (!answer.reply.success()) {
    engine::LogWarning("ECONOMY: purchase refused by the server; the session holds its record");
    Notice::Show(kPurchaseRefusedNotice);
    return false;
  }
  PlayCash();
  return true;
}

// What a purchase changes from the record it was proposed on: the gems it takes and the boosts it
// adds, so that it can be made again on the record the server answered.
struct PurchaseChange {
  uint32_t gems = 0;
  User::GameInfo added;  // the boost counts it adds

  PurchaseChange(const User::GameInfo& from, const User::GameInfo& proposed)
      : gems(from.coin_a() - proposed.coin_a()) {
    added.set_item_a(proposed.item_a() - from.item_a());
    added.set_item_b(proposed.item_b() - from.item_b());
    added.set_item_c(proposed.item_c() - from.item_c());
  }
  // The same purchase on `record`; nullopt when `record` has fewer gems than it costs.
  std::optional<User::GameInfo> On(User::GameInfo record) const {
    if (record.coin_a() < gems) return std::nullopt;
    record.set_coin_a(record.coin_a() - gems);
    record.set_item_a(record.item_a() + added.item_a());
    record.set_item_b(record.item_b() + added.item_b());
    record.set_item_c(record.item_c() + added.item_c());
    return record;
  }
};

// Uploads a purchase's proposed record with its change id. A failure after which the server may
// have applied it (the reply lost on the way, the deadline passed) is sent once more with the
// same id, waiting for the channel to reconnect; the server answers it as applied, without
// applying it again, when the first one was. When the resend fails that way too, the purchase is
// kept unsettled, to be settled at the next contact with the server
// (session/unsettled_purchases.h), and `onAnswer` gets the failure.
void UploadPurchase(const User::GameInfo& proposed, const UnsettledPurchase& purchase, bool resend,
                    OnAnswer<User::UpdateUserDataReply> onAnswer) {
  auto answered = [=](const CallResult<User::UpdateUserDataReply>& answer) {
    if (answer.ok() || !MayHaveBeenApplied(answer.error->code())) return onAnswer(answer);
    if (!resend) {
      engine::LogWarning("ECONOMY: no answer to a purchase (", answer.error->what(),
                         "); sending it again with its change id");
      return UploadPurchase(proposed, purchase, true, onAnswer);
    }
    KeepUnsettledPurchase(purchase);
    onAnswer(answer);
  };
  if (resend) {
    ServerApi::Instance->ResendUserData(proposed, purchase.changeId, std::move(answered));
  } else {
    ServerApi::Instance->UpdateUserData(proposed, purchase.changeId, std::move(answered));
  }
}

}  // namespace

void UploadEconomyRecord() {
  if (!ServerApi::Instance) {
    engine::LogWarning("ECONOMY: no server facade; the economy record stays on the device");
    return;
  }
  ServerApi::Instance->UpdateUserData([](const CallResult<User::UpdateUserDataReply>& answer) {
    if (!answer.ok())
      engine::LogWarning("ECONOMY: the change stays on the device: ", answer.error->what());
    OfflineSession::StoreRecord();  // the device's copy follows the session
  });
}

void InitScript::ReportAndUpload() {
  engine::Log("item : ", GamState::Item_ColorfulBomb, "/", GamState::Item_Stripes, "/",
              GamState::Item_Packages, "/", GamState::G_Gems);
  UploadEconomyRecord();
}

// ---- Gems and boosts -----------------------------------------------------------------------

bool InitScript::Purchase(const User::GameInfo& record, PurchaseDone onDone) {
  if (purchaseInFlight_) return false;
  engine::Log("item : ", record.item_a(), "/", record.item_b(), "/", record.item_c(), "/",
              record.coin_a());
  if (!ServerApi::Instance) {
    engine::LogWarning("ECONOMY: no server facade; the purchase stays on the device");
    GamState::setRecord(record);
    PlayCash();
    if (onDone) onDone(true);
    return true;
  }
  const bool changesWait = !LoadPendingBoostUses().empty() || !LoadUnsettledPurchases().empty();
  // A send of waiting uses already on its way would change the record under the purchase.
  if (changesWait && BoostUsesInFlight()) return false;
  purchaseInFlight_ = true;
  const auto wait = PlayerWait::Begin();
  const PurchaseChange change(ServerApi::SessionRecord(), record);
  const auto upload = [onDone, wait, gems = change.gems](const User::GameInfo& proposed) {
    UploadPurchase(proposed, {NewChangeId(), gems}, false,
                   [onDone, wait](const CallResult<User::UpdateUserDataReply>& answer) {
                     purchaseInFlight_ = false;
                     const bool bought = PurchaseAnswered(answer);
                     UploadUsesDuringPurchase(answer.ok());
                     if (onDone) onDone(bought);
                   });
  };
  if (!changesWait) {
    upload(record);
    return true;
  }
  // Boost uses waiting for the server (and purchases not settled) go first, so that the
  // purchase's upload carries the purchase alone: it is made again on the record the server
  // answered.
  const auto notMade = [onDone](const ServerError& error) {
    purchaseInFlight_ = false;
    engine::LogWarning("ECONOMY: purchase not made: ", error.what());
    Notice::Show(kNothingChargedNotice);
    UploadUsesDuringPurchase(false);
    if (onDone) onDone(false);
  };
  ServerApi::Instance->GetUserInfo([=](const CallResult<User::GetUserInfoReply>& info) {
    if (!info.ok()) return notMade(*info.error);
    SendPendingBoostUses(*ServerApi::Instance, [=](const std::optional<ServerError>& error) {
      if (error) return notMade(*error);
      if (const auto proposed = change.On(ServerApi::SessionRecord())) return upload(*proposed);
      purchaseInFlight_ = false;
      engine::LogWarning("ECONOMY: purchase refused: the server's record cannot pay for it");
      Notice::Show(kPurchaseRefusedNotice);
      UploadUsesDuringPurchase(true);
      if (onDone) onDone(false);
    });
  });
  return true;
}

void InitScript::SpendGemsThen(int count, PurchaseDone done) {
  if (!SpendGems(count, done) && done) done(false);
}

bool InitScript::SpendGems(int count, PurchaseDone onDone) {
  if (count < 0 || static_cast<uint32_t>(count) > GamState::G_Gems) return false;
  return Purchase(ProposedRecord(static_cast<uint32_t>(count), nullptr, 0), std::move(onDone));
}

// Callers check the balance first. A price above the balance would wrap the unsigned gem count
// into billions of gems, so such a purchase (or a negative price) is refused here as well.
bool InitScript::BuyBoost(BoostType boostType, int price, unsigned count, PurchaseDone onDone) {
  uint32_t* counter = SessionBoostCount(boostType);
  if (counter && (price < 0 || static_cast<uint32_t>(price) > GamState::G_Gems)) {
    engine::LogWarning("ECONOMY: boost purchase of ", count, " ", BoostTypeName(boostType), " for ",
                       price, " gems refused with ", GamState::G_Gems, " gems");
    return false;
  }
  // A kind nobody counts is not sold: nothing changes and nothing is charged.
  const uint32_t gems = counter ? static_cast<uint32_t>(price) : 0;
  return Purchase(ProposedRecord(gems, counter, counter ? count : 0), std::move(onDone));
}

// Using a counted boost at 0 would wrap its unsigned counter; it stays at 0 (logged). A boost
// the player owns is used at once and never waits on the server: its use goes to the server with
// a change id of its own and waits on the device when the upload fails (logged), to be sent
// again with the same id once the server answers. A use while a purchase waits for its answer is
// sent after that answer: an upload built now would not hold the purchase, and the server would
// refuse it as a change against the record the purchase makes.
void InitScript::SpendBoost(BoostType boostType) {
  uint32_t* counter = SessionBoostCount(boostType);
  if (counter && *counter > 0) {
    --*counter;
    engine::Log("item : ", GamState::Item_ColorfulBomb, "/", GamState::Item_Stripes, "/",
                GamState::Item_Packages, "/", GamState::G_Gems);
    if (purchaseInFlight_) usesDuringPurchase_.push_back(boostType);
    ReportBoostUse(boostType, purchaseInFlight_);
    return;
  }
  TakeBoost(boostType);
  OfflineSession::StoreRecord();
  if (!purchaseInFlight_) ReportAndUpload();
}

void InitScript::TakeBoost(BoostType boostType) {
  uint32_t* counter = SessionBoostCount(boostType);
  if (!counter) return;
  if (*counter > 0) {
    --*counter;
  } else {
    engine::LogWarning("ECONOMY: used a ", BoostTypeName(boostType), " boost with none owned");
  }
}

// After a purchase's answer: the uses made meanwhile wait on the device. When the session took
// the server's record, they are sent now (the send shows them taken off it); a failed call left
// the session as it was, uses taken off, and they wait for the next use, purchase or sign-in.
void InitScript::UploadUsesDuringPurchase(bool tookServersRecord) {
  if (usesDuringPurchase_.empty()) return;
  usesDuringPurchase_.clear();
  if (tookServersRecord && ServerApi::Instance && !BoostUsesInFlight()) {
    SendPendingBoostUses(*ServerApi::Instance, {});
  }
  OfflineSession::StoreRecord();
}

// ---- Progress ------------------------------------------------------------------------------

void InitScript::SaveLevelStarsCount(int level, int starsCount) {
  engine::Log("Stars count ", starsCount, " of level ", level, " saved.");
  engine::Settings::SetInt(GetLevelKey(level), starsCount);
}

std::string InitScript::GetLevelKey(int number) {
  return GamState::GetLevelKey(number);
}

// ---- Advertisements ------------------------------------------------------------------------

// One key per reward kind carries the limit state: the count while below the limit (an integer),
// the moment the limit was reached (text) after; the period test puts 0 back when it passed.
// Every false answer counts as one advertisement shown.
bool InitScript::RewardedReachedLimit(RewardedAdsType type) {
  if (dailyRewardedFrequency == 0) return false;
  const std::string key(RewardedAdsTypeName(type));
  int& shown = dailyRewardedShown[static_cast<size_t>(type)];
  shown = StoredCount(key);
  if (!DateTimeManager::IsPeriodPassed(key)) return true;
  if (dailyRewardedFrequency > 0 && shown >= dailyRewardedFrequency) return true;
  ++shown;
  engine::Settings::SetInt(key, shown);
  if (shown >= dailyRewardedFrequency) {
    DateTimeManager::SetDateTimeNow(key);
    dailyRewardedShownDate[static_cast<size_t>(type)] = WallClock::Now();
  }
  engine::Settings::Save();
  return false;
}

void InitScript::CheckAdsEvents(GameState state) {
  for (AdEvents& event : adsEvents) {
    if (event.gameEvent == state) ++event.calls;
  }
}

void InitScript::ShowRewardedAds() {
  AdvertisementService::ShowRewardedAds(currentReward);
}

void InitScript::ShowRate() {
  if (rate) rate->SetActive(true);
}

// ---- Level tap on the map ------------------------------------------------------------------

void InitScript::OnLevelClicked(engine::Object* /*sender*/, const LevelReachedEventArgs& args) {
  if (engine::UiInput::IsPointerOverUI()) return;
  for (const char* panel : {"CanvasGlobal/MenuPlay", "CanvasGlobal/GemsShop",
                            "CanvasGlobal/LiveShop", "CanvasGlobal/Settings"}) {
    engine::GameObject* popup = engine::GameObject::Find(panel);
    if (popup && popup->activeSelf()) return;
  }
  engine::Settings::SetInt("OpenLevel", args.Number);
  engine::Settings::Save();
  LevelManager::OnMenuPlay.Invoke();  // MenuPlayEvent: the map announces the level popup
  LevelManager::Get().LoadLevel();
  openLevel = args.Number;
  if (engine::GameObject* menuPlay = engine::GameObject::Find("CanvasGlobal/MenuPlay")) {
    menuPlay->SetActive(true);
  }
}

}  // namespace prismdrop
