// The boost shop: showing a kind's offers and buying one.
#include "economy/boost_shop.h"

#include "economy/shop_handlers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/whole_number.h"

namespace prismdrop {

namespace {

// Opens the boost panel on one kind and turns a press on an offer into a purchase. SetBoost
// remembers the kind and writes the counts and prices into the panel's texts. BuyOffer finds an
// offer by path, and BuyBoost parses those same texts back and hands kind, price and count to the
// ShopHandlers. SetBoost has to run first, because boostType starts as None and BuyBoost takes its
// numbers from the texts, not from the product.
void SetText(engine::GameObject& root, const std::string& path, const std::string& value) {
  engine::GameObject* child = root.FindChild(path);
  engine::Text* text = child ? child->GetComponent<engine::Text>() : nullptr;
  if (text) text->text = value;
}

// The text of the child `path`, or nullptr when there is no text there.
const std::string* TextOf(engine::GameObject& root, const std::string& path) {
  engine::GameObject* child = root.FindChild(path);
  engine::Text* text = child ? child->GetComponent<engine::Text>() : nullptr;
  return text ? &text->text : nullptr;
}

}  // namespace

bool BoostProduct::HasOffers() const {
  for (int c : count) {
    if (c > 0) return true;
  }
  return false;
}

const BoostProduct* BoostShop::Product(BoostType type) const {
  // A negative value would wrap to a huge index, so the single upper bound check covers both ends.
  const auto index = static_cast<size_t>(type);
  return index < boostProducts.size() ? &boostProducts[index] : nullptr;
}

void BoostShop::SetBoost(BoostType type) {
  const BoostProduct* product = Product(type);
  // The tests come before the first write, so a refused kind leaves boostType, the texts and the
  // panel's active state as they were.
  if (!IsCountedBoost(type) || !product || !product->HasOffers()) {
    engine::LogWarning("ECONOMY: the boost shop sells no ", BoostTypeName(type), " boosts");
    return;
  }
  boostType = type;
  gameObject().SetActive(true);
  if (icon) icon->sprite = product->icon;
  if (description) description->text = product->description;
  for (int i = 1; i <= 3; ++i) {
    const std::string offer = "Image/BuyBoost" + std::to_string(i);
    // Offers are named from 1 and the arrays start at 0: "BuyBoost1" shows slot 0, where a count
    // of 5 is written as "x5".
    const auto slot = static_cast<size_t>(i - 1);
    SetText(gameObject(), offer + "/Count", "x" + std::to_string(product->count[slot]));
    SetText(gameObject(), offer + "/Price", std::to_string(product->GemPrices[slot]));
  }
}

void BoostShop::BuyBoost(engine::GameObject* button) {
  if (!button) return;
  const std::string* countText = TextOf(*button, "Count");
  const std::string* priceText = TextOf(*button, "Price");
  std::string countDigits = countText ? *countText : std::string();
  std::erase(countDigits, 'x');
  const auto count = engine::ParseWholeNumber<int>(countDigits);
  const auto price = priceText ? engine::ParseWholeNumber<int>(*priceText) : std::nullopt;
  // Both numbers must parse before the handlers are reached, so a damaged offer buys nothing.
  if (!count || !price) {
    engine::LogError("ECONOMY: boost offer \"", button->name(),
                     "\" needs decimal \"Count\" (after \"x\") and \"Price\" texts");
    return;
  }
  ShopHandlers* handlers = GetComponent<ShopHandlers>();
  if (!handlers) {
    engine::LogError("ECONOMY: the boost shop panel has no shop handlers");
    return;
  }
  handlers->BuyBoost(boostType, *price, *count);
}

void BoostShop::BuyOffer(const std::string& path) {
  engine::GameObject* button = gameObject().FindChild(path);
  if (!button) {
    engine::LogError("ECONOMY: the boost shop has no offer \"", path, "\"");
    return;
  }
  BuyBoost(button);
}

}  // namespace prismdrop
