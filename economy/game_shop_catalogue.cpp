// Reading the game's shop catalogue from the assets.
#include "economy/game_shop_catalogue.h"

#include <cstdint>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace prismdrop {

// Keeps one parsed copy of shop_catalogue.json and answers price questions from it. The file is
// read again when the resource cache generation changes; a failed read is remembered too, so it is
// not retried or logged on each call. The two price functions go through GameShopCatalogue each
// time and copy the number out. The returned pointer leads into the static copy, so fetch it again
// instead of keeping it across a cache change.
const ShopCatalogue* GameShopCatalogue() {
  static std::optional<ShopCatalogue> catalogue;
  static std::optional<uint64_t> readAt;  // the resource cache generation of the last read
  const uint64_t generation = engine::Resources::CacheGeneration();
  if (readAt != generation) {
    readAt = generation;
    catalogue.reset();
    if (const auto text = engine::Resources::LoadText("shop_catalogue.json")) {
      ShopCatalogueParse parsed = ParseShopCatalogue(*text);
      catalogue = std::move(parsed.catalogue);
      if (!catalogue) engine::LogError("ECONOMY: shop_catalogue.json: ", parsed.error);
    } else {
      engine::LogError("ECONOMY: no shop_catalogue.json in the assets; the shops sell nothing");
    }
  }
  return catalogue ? &*catalogue : nullptr;
}

std::optional<int> InLevelBoostPrice(BoostType type) {
  const ShopCatalogue* catalogue = GameShopCatalogue();
  if (!catalogue) return std::nullopt;
  const auto it = catalogue->in_level.find(type);
  // An unpriced kind gives nullopt and not 0, so it cannot pass for a free one.
  if (it == catalogue->in_level.end()) return std::nullopt;
  return static_cast<int>(it->second);
}

std::optional<int> ContinuePrice() {
  const ShopCatalogue* catalogue = GameShopCatalogue();
  if (!catalogue) return std::nullopt;
  return static_cast<int>(catalogue->continue_price);
}

}  // namespace prismdrop
