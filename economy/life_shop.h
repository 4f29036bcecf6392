// LifeShop (on the "LiveShop" panel) shows the refill price; RewardedButton hides a popup's
// rewarded-video button once its reward kind has reached the rewarded limit.
#pragma once

#include "economy/ads/advertisement_service.h"
#include "engine/core/component.h"

namespace prismdrop {

class LifeShop : public engine::Component {
 public:
  // Price shown on "Image/BuyLife/Price". The price charged is GamState::LifePize, a separate
  // setting with the same default.
  int CostIfRefill = 12;

 protected:
  void OnEnable() override;
};

class RewardedButton : public engine::Component {
 public:
  RewardedAdsType type = RewardedAdsType::GetLifes;
  bool typeSet = false;

  void SetEnabled();
  // Hides the button when the kind reached its limit. A check that finds the limit open counts as
  // one advertisement shown.
  void CheckLimit();

 protected:
  void OnEnable() override;
};

}  // namespace prismdrop
