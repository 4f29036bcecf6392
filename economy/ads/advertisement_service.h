// The advertisement layer: the kinds of advertisement, the triggers the wallet counts, and the
// advertisement service. This build has no advertisement platform, so the service shows nothing,
// is never ready and grants no reward; the video buttons are hidden whenever a popup opens, so no
// player path reaches it.
#pragma once

#include <string_view>

#include "level/game_state.h"

namespace prismdrop {

// The advertisement kinds a trigger can ask for: two interstitial kinds and a video.
enum class AdType { Interstitial = 0, StaticInterstitial = 1, RewardedVideo = 2 };

// Reward kinds of a rewarded video, and the period of the rewarded limit.
enum class RewardedAdsType { GetLifes = 0, GetGems = 1, GetGoOn = 2 };
inline constexpr int kRewardedAdsTypeCount = 3;
enum class RewardedAdsTime { Day = 0, Hour = 1, Minute = 2 };

// The enumeration name, which is also the stored-settings key of the kind's limit state.
std::string_view RewardedAdsTypeName(RewardedAdsType type);

// One advertisement trigger: counted each time the level status becomes `gameEvent`.
struct AdEvents {
  GameState gameEvent = GameState::Map;
  AdType adType = AdType::Interstitial;
  int everyLevel = 0;
  int calls = 0;
};

class AdvertisementService {
 public:
  // Asks for a rewarded video for `reward`. Nothing is shown and nothing is granted; the request
  // is logged so that a path reaching it by mistake is visible.
  static void ShowRewardedAds(RewardedAdsType reward);
  // Companion hooks of the advertisement platform; they do nothing here.
  static void ShowAdByType(AdType type);
  static void ShowAds(bool showInterstitial);
  static void ShowVideo();
  static void CheckRewardedAds();
  // Whether a rewarded video could be shown now: never.
  static bool IsRewardedVideoAvailable() { return false; }
  // Requests that reached the service (tests check that no player path does).
  static int requestCount() { return requests_; }
  static void Reset() { requests_ = 0; }

 private:
  static inline int requests_ = 0;
};

}  // namespace prismdrop
