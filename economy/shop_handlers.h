// The shop handlers of the popup controller, and the small controller that runs the economy's
// own panels (the three shops and the rate prompt) until the full popup controller exists.
//
// The popup controller (AnimationManager, in ui/) derives from ShopHandlers and gives CloseMenu:
//   class AnimationManager : public engine::Component, public ShopHandlers { ... };
// and registers the handlers with its type through members of its own that forward to these (as
// EconomyPopup does below): a pointer to a ShopHandlers member converted to one of the component
// type points into the base part, which the undefined-behaviour sanitizer reports when called.
// The boost shop finds the handlers on its panel as GetComponent<ShopHandlers>(), so either
// controller serves it.
#pragma once

#include <string>

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace prismdrop {

// What a shop says while the game plays without its server: nothing can be bought then (the
// server takes every purchase), and a tap on an offer says so instead of failing.
inline constexpr const char* kShopNeedsConnectionText =
    "Connect to the game server to buy. You can still play and use the boosts you have.";

class ShopHandlers {
 public:
  virtual ~ShopHandlers() = default;

  // Buys `count` boosts of a counted kind for `price` gems and closes the panel once the server
  // took it; with too few gems opens the gem shop instead, offline only says that a purchase
  // needs the server. Kinds the wallet does not count are not sold: nothing is
  // charged, delivered or closed (logged).
  void BuyBoost(BoostType boostType, int price, int count);
  // Shows the gem shop.
  void BuyGems();
  // Shows the life shop while lives are below the cap.
  void BuyLifeShop();
  // Refills the lives for GamState::LifePize gems and closes the panel; nothing with too few.
  void BuyLife(engine::GameObject* button);

  virtual void CloseMenu() = 0;
};

// The controller of the panels "BoostShop", "LiveShop", "GemsShop" and the rate prompt: the shop
// handlers, the opening sound, closing (button, Escape or Back key) and the rate button.
class EconomyPopup : public engine::Component, public ShopHandlers {
 public:
  bool PlayOnShow = true;  // play the opening swish

  // Click, swish, hide the panel; a menu state returns to idle.
  void CloseMenu() override;
  // The shop handlers as members of this component type, for registration by name.
  void BuyGems() { ShopHandlers::BuyGems(); }
  void BuyLifeShop() { ShopHandlers::BuyLifeShop(); }
  void BuyLife(engine::GameObject* button) { ShopHandlers::BuyLife(button); }
  // Opens the wallet's RateURL in the browser and, when it opened, stores 1 under "Rated".
  void GoRate();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  // The boost and life shops sell for gems: offline they show kShopNeedsConnectionText on
  // their panel and their offers cannot be pressed.
  bool SellsForGems() const;
};

}  // namespace prismdrop
