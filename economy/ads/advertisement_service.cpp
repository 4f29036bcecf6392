// The empty advertisement service.
#include "economy/ads/advertisement_service.h"

#include "engine/core/log.h"

namespace prismdrop {

std::string_view RewardedAdsTypeName(RewardedAdsType type) {
  switch (type) {
    case RewardedAdsType::GetLifes:
      return "GetLifes";
    case RewardedAdsType::GetGems:
      return "GetGems";
    case RewardedAdsType::GetGoOn:
      return "GetGoOn";
  }
  // Reached only by a value outside the three enumerators, such as a cast 3, which then shares the
  // GetLifes name.
  return "GetLifes";
}

void AdvertisementService::ShowRewardedAds(RewardedAdsType reward) {
  // Counts every request whatever its kind; requestCount reports the total until Reset sets it
  // back to 0.
  ++requests_;
  engine::Log("ADS: no advertisement service in this build; no video for ",
              RewardedAdsTypeName(reward), " and no reward");
}

void AdvertisementService::ShowAdByType(AdType) {}
void AdvertisementService::ShowAds(bool) {}
void AdvertisementService::ShowVideo() {}
void AdvertisementService::CheckRewardedAds() {}

}  // namespace prismdrop
