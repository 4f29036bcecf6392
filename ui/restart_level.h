// RestartLevel: carries the "again" choice across the reload of the scene. It survives the load,
// waits until the new level engine exists and then, on the scene "game", sends the player to the
// map, or to the life shop when no life is left.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace prismdrop {

class RestartLevel : public engine::Component {
 public:
  // With a life left only logs (the player lands on the map); with none opens the life shop.
  void StartGame();
  // Shows the life shop while lives are below the cap.
  void BuyLifeShop();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine AfterLoad(std::string scene);
  engine::SubscriptionId subscription_ = 0;
};

}  // namespace prismdrop
