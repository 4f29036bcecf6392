// BoostShop: the panel that sells boosts for gems, three offers of one kind at a time. Its
// products are scene content (see assets/Prefabs/BoostShop.json); the texts it writes on the
// offers are what a purchase reads back, so what the player sees is what is bought.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/image.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/text.h"

namespace prismdrop {

struct BoostProduct {
  engine::Sprite icon;
  std::string description;
  std::array<int, 3> count{};      // boosts per offer
  std::array<int, 3> GemPrices{};  // gem price per offer

  // Whether the product has anything to sell (some offer of at least one boost).
  bool HasOffers() const;
};

class BoostShop : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Text> description;
  BoostType boostType = BoostType::None;
  std::vector<BoostProduct> boostProducts;  // indexed by BoostType value

  // Opens the shop on a kind. Only the counted kinds are sold; for any other kind (or one without
  // offers) the shop stays closed and a line is logged.
  void SetBoost(BoostType type);
  // Buys the offer `button` ("Image/BuyBoost1" ...): count from its "Count" text without the
  // "x", price from its "Price" text, through the panel's shop handlers.
  void BuyBoost(engine::GameObject* button);
  // The same for the offer at `path` under the panel (what the offer buttons call).
  void BuyOffer(const std::string& path);

  // The product of a kind; nullptr when the list has none.
  const BoostProduct* Product(BoostType type) const;
};

}  // namespace prismdrop
