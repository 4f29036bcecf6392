// InitScript: gems, boosts and their upload, stored stars, the rewarded-advertisement limit, the
// advertisement triggers, the rate prompt and the level tap on the map.
#include <limits>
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
#include "net/server_api.h"
#include "session/offline_session.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

void PlayCash() {
  if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->cash);
}

// The session counter of a counted boost kind; nullptr for the kinds nobody counts.
uint32_t* BoostCounter(BoostType type) {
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

// The counters a purchase changes, taken before it so that a purchase the server never took can
// be undone.
struct EconomyCounters {
  uint32_t gems = GamState::G_Gems;
  uint32_t colorfulBomb = GamState::Item_ColorfulBomb;
  uint32_t stripes = GamState::Item_Stripes;
  uint32_t packages = GamState::Item_Packages;

  void Restore() const {
    GamState::G_Gems = gems;
    GamState::Item_ColorfulBomb = colorfulBomb;
    GamState::Item_Stripes = stripes;
    GamState::Item_Packages = packages;
  }
};

// Uploads the record a purchase changed. A purchase counts only once the server has accepted
// it: when the call fails, the counters go back to `before`; when the server refuses it, the
// session already holds the server's record from the reply. Either way the player is told that
// nothing was charged and false is returned, so the caller delivers nothing.
bool CommitPurchase(const EconomyCounters& before) {
  try {
    if (UploadEconomyRecord()) return true;
    engine::LogWarning("ECONOMY: purchase refused by the server; the session holds its record");
    Notice::Show(kPurchaseRefusedNotice);
    return false;
  } catch (const ServerError& error) {
    engine::LogWarning("ECONOMY: purchase undone: ", error.what());
    before.Restore();
    Notice::Show(kNothingChargedNotice);
    return false;
  }
}

}  // namespace

bool UploadEconomyRecord() {
  if (!ServerApi::Instance) {
    engine::LogWarning("ECONOMY: no server facade; the economy record stays on the device");
    return true;
  }
  const bool accepted = ServerApi::Instance->UpdateUserData().success();
  OfflineSession::StoreRecord();  // the device's copy follows what the server has
  return accepted;
}

void InitScript::ReportAndUpload() {
  engine::Log("item : ", GamState::Item_ColorfulBomb, "/", GamState::Item_Stripes, "/",
              GamState::Item_Packages, "/", GamState::G_Gems);
  UploadEconomyRecord();
}

// ---- Gems and boosts -----------------------------------------------------------------------

bool InitScript::SpendGems(int count) {
  if (count < 0 || static_cast<uint32_t>(count) > GamState::G_Gems) return false;
  const EconomyCounters before;
  GamState::G_Gems -= static_cast<uint32_t>(count);
  if (!CommitPurchase(before)) return false;
  PlayCash();
  return true;
}

void InitScript::SpendGemsThen(int count, PurchaseDone done) {
  const bool delivered = SpendGems(count);
  if (done) done(delivered);
}

// Callers check the balance first. A price above the balance would wrap the unsigned gem count
// into billions of gems, so such a purchase (or a negative price) is refused here as well.
bool InitScript::BuyBoost(BoostType boostType, int price, unsigned count) {
  uint32_t* counter = BoostCounter(boostType);
  if (counter && (price < 0 || static_cast<uint32_t>(price) > GamState::G_Gems)) {
    engine::LogWarning("ECONOMY: boost purchase of ", count, " ", BoostTypeName(boostType), " for ",
                       price, " gems refused with ", GamState::G_Gems, " gems");
    return false;
  }
  const EconomyCounters before;
  if (counter) {
    const uint32_t room = std::numeric_limits<uint32_t>::max() - *counter;
    *counter += count < room ? count : room;
    GamState::G_Gems -= static_cast<uint32_t>(price);
  }
  engine::Log("item : ", GamState::Item_ColorfulBomb, "/", GamState::Item_Stripes, "/",
              GamState::Item_Packages, "/", GamState::G_Gems);
  if (!CommitPurchase(before)) return false;
  PlayCash();
  return true;
}

// Using a counted boost at 0 would wrap its unsigned counter; it stays at 0 (logged). A boost
// the player owns is used at once: the use stays on the device when the upload fails (logged),
// and the next upload that reaches the server carries it.
void InitScript::SpendBoost(BoostType boostType) {
  if (uint32_t* counter = BoostCounter(boostType)) {
    if (*counter > 0) {
      --*counter;
    } else {
      engine::LogWarning("ECONOMY: used a ", BoostTypeName(boostType), " boost with none owned");
    }
  }
  try {
    ReportAndUpload();
  } catch (const ServerError& error) {
    engine::LogWarning("ECONOMY: boost use kept on the device: ", error.what());
    OfflineSession::StoreRecord();
  }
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
  if (LevelManager::THIS) {
    LevelManager::OnMenuPlay.Invoke();  // MenuPlayEvent: the map announces the level popup
    LevelManager::THIS->LoadLevel();
  }
  openLevel = args.Number;
  if (engine::GameObject* menuPlay = engine::GameObject::Find("CanvasGlobal/MenuPlay")) {
    menuPlay->SetActive(true);
  }
}

}  // namespace prismdrop
