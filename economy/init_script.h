// InitScript: the player's wallet and the keeper of the device-side player settings. It keeps the
// lives on the device (capped, refilled, saved), mirrors the session's gem count, spends gems and
// buys and uses boosts through the session counters (each change uploads the whole economy
// record at once), counts rewarded advertisements per period, saves the restore timer when the
// application pauses, quits or the scene unloads, and opens the level popup for a map tap.
//
// Its process-wide values outlive a reload of the scene; each new instance reloads the lives,
// the timer and the exit time from the stored settings.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/boost_type.h"
#include "common/level_selected.h"
#include "economy/ads/advertisement_service.h"
#include "economy/wall_clock.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "level/game_state.h"
#include "level/level_listener.h"
#include "proto/User.pb.h"

namespace prismdrop {

// The wallet alive as Instance is a level listener while it is enabled: the level engine gives
// lives back, spends boosts, shows the rate prompt and tells the game status through it.
class InitScript : public engine::Component, public LevelListener {
 public:
  // --- Process-wide values ---
  static inline engine::Handle<InitScript> Instance;
  // Lives, read and written without any check.
  static int lifes() { return Lifes; }
  static void lifes(int value) { Lifes = value; }
  static inline int Gems = 0;  // shown gem count, copied from GamState::G_Gems per frame
  static inline float RestLifeTimer = 0.0f;  // seconds until the next life
  // Last moment the player left the map for a level or the application left the foreground, in
  // the stored date-time form (economy/date_time_text.h); base of the restore catch-up.
  static inline std::string DateOfExit;
  static inline WallTime DateOfRestLife{};          // last start check of the restore timer
  static inline std::string timeForReps;            // last text of the restore-timer label
  static inline int openLevel = 0;                  // level last chosen on the map
  static inline bool sound = false, music = false;  // the settings switches

  // --- Settings (scene values; these are the defaults) ---
  int CapOfLife = 5;
  // Restore period parts; the defaults give 0 * 3600 + 15 * 60 + 60 = 960 seconds.
  float TotalTimeForRestLifeHours = 0.0f;
  float TotalTimeForRestLifeMin = 15.0f;
  float TotalTimeForRestLifeSec = 60.0f;
  bool losingLifeEveryGame = false;  // false: a won level gives a life back
  int ShowRateEvery = 0;             // rate prompt after every this many levels; <= 0 never
  std::string RateURL;
  int dailyRewardedFrequency = 0;  // rewarded videos per period and kind; 0 = no limit
  RewardedAdsTime dailyRewardedFrequencyTime = RewardedAdsTime::Day;
  std::vector<AdEvents> adsEvents;
  RewardedAdsType currentReward = RewardedAdsType::GetLifes;

  // --- Working data ---
  std::array<int, kRewardedAdsTypeCount> dailyRewardedShown{};
  std::array<WallTime, kRewardedAdsTypeCount> dailyRewardedShownDate{};
  engine::ObjectRef rate;  // the rate prompt, created at start under "CanvasGlobal"

  // The restore period in seconds: hours x 3600 + minutes x 60 + seconds.
  float RestorePeriodSeconds() const;

  // --- Lives (never sent to the server) ---
  int GetLife();
  void AddLife(int count) override;
  void SpendLife(int count);
  void RestoreLifes();

  // --- Gems and boosts (every change uploads the economy record) ---
  // Purchases are all or nothing and never stop the frames. A purchase proposes the record it
  // would make to the server; the session changes only when the server has accepted it, and
  // then `onDone(true)` delivers what was bought, on a later frame. A failed upload or a refusal
  // changes nothing that was not the server's, tells the player (kNothingChargedNotice,
  // kPurchaseRefusedNotice) and answers `onDone(false)`. A purchase carries a change id, so that
  // an upload whose reply was lost is sent again and counts once. The call returns false, and `onDone` is
  // never called, when the balance is short or another purchase is still on its way (a second
  // tap never charges twice).
  using PurchaseDone = std::function<void(bool bought)>;
  bool SpendGems(int count, PurchaseDone onDone = {});
  bool BuyBoost(BoostType boostType, int price, unsigned count, PurchaseDone onDone = {});
  // The same purchase for callers that deliver on its answer whatever the wallet said at once:
  // `done` gets the result once the purchase is settled (false at once when SpendGems did not
  // start it). Callers must not count on it having run when this returns.
  void SpendGemsThen(int count, PurchaseDone done);
  // Whether a purchase waits for the server's answer.
  static bool purchaseInFlight() { return purchaseInFlight_; }
  // Using an owned boost never waits on the server: a failed upload is logged and the use stays.
  void SpendBoost(BoostType boostType) override;

  // --- Progress, advertisements, prompts, map ---
  void SaveLevelStarsCount(int level, int starsCount);
  static std::string GetLevelKey(int number);
  bool RewardedReachedLimit(RewardedAdsType type);
  void CheckAdsEvents(GameState state) override;
  void ShowRate() override;
  // --- Level listener: the settings it asks for and the time of leaving the map ---
  int RateEvery() const override { return ShowRateEvery; }
  bool LosesLifeEveryGame() const override { return losingLifeEveryGame; }
  void StoreDateOfExit() override;
  void ShowRewardedAds();
  void OnLevelClicked(engine::Object* sender, const LevelReachedEventArgs& args);

  // Back to the values a process starts with (tests and tools).
  static void ResetProcessValues();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static inline int Lifes = 0;
  static inline bool purchaseInFlight_ = false;
  // Boosts used while a purchase waited for its answer, uploaded after it.
  static inline std::vector<BoostType> usesDuringPurchase_;
  // One boost of a counted kind taken from the session (none at 0, logged).
  static void TakeBoost(BoostType boostType);
  static void UploadUsesDuringPurchase(bool tookServersRecord);

  // Uploads the record a purchase proposes; see SpendGems.
  static bool Purchase(const User::GameInfo& record, PurchaseDone onDone);
  // Creation steps that reach other scene objects.
  void CreateRatePrompt();
  void AddCameraFitting();
  void ApplyVolumes();
  static void HidePopups();
  // A stored value clamped to [min, max] (a missing one: `fallback`). A value out of range is
  // logged and replaced in the store by the clamped one (written with the next save), so it is
  // logged once.
  static int StoredInt(std::string_view key, int fallback, int min, int max);
  static float StoredFloat(std::string_view key, float fallback, float min, float max);
  // A stored count of advertisements shown: 0 or more.
  static int StoredCount(std::string_view key);
  // Stores the lives and flushes the store.
  void SaveLives();
  // The pause/quit save (`alwaysTimer` false) or the unload save (`alwaysTimer` true).
  void SaveOnLeave(bool alwaysTimer);
  // Writes the debug line of the item and gem counts and uploads the economy record.
  static void ReportAndUpload();

  engine::SubscriptionId levelSelectedSubscription_ = 0;
};

// What a purchase whose upload failed tells the player.
inline constexpr const char* kNothingChargedNotice =
    "Can't reach the game server — nothing was charged.";

// What a purchase the server refused tells the player (the session then shows the server's
// record, e.g. after another device spent the gems).
inline constexpr const char* kPurchaseRefusedNotice =
    "The game server did not accept this purchase — nothing was charged.";

// Uploads the session's economy record through the server facade (UpdateUserData); the answer
// comes on a later frame, and the session then holds the server's record. A failed call leaves
// the change on the device (logged) for the next upload. Without a facade the change stays
// local and one line is logged.
void UploadEconomyRecord();

}  // namespace prismdrop
