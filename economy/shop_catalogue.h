// The shop's catalogue: what the pre-level boosts cost in their three offers, the life refill,
// the offer to continue and the in-level boosts. One JSON text (assets/shop_catalogue.json) is the
// only source: the game's shops show it and the game server judges purchases by it (it compiles
// the same file in as its default). Pure: no engine, no scene.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/boost_type.h"

namespace prismdrop {

struct ShopOffer {
  uint32_t count = 0;  // boosts in the offer, at least 1
  uint32_t price = 0;  // gems, at least 1
};

struct ShopCatalogue {
  // The three offers of each pre-level kind (Colorful_bomb, Stripes, Packages), counts distinct.
  std::map<BoostType, std::array<ShopOffer, 3>> pre_level;
  uint32_t life_refill = 0;     // gems for refilling the lives
  uint32_t continue_price = 0;  // gems for playing on after the limit ran out
  // Gem price of each in-level kind (ExtraMoves, ExtraTime, Hand, Bomb, Random_color).
  std::map<BoostType, uint32_t> in_level;

  // The offers of a pre-level kind; nullptr for any other kind.
  const std::array<ShopOffer, 3>* Offers(BoostType type) const;
  // The price of the offer of `type` that sells exactly `count` boosts; nullopt when none does.
  std::optional<uint32_t> PriceOf(BoostType type, uint32_t count) const;
};

struct ShopCatalogueParse {
  std::optional<ShopCatalogue> catalogue;  // set when the text is a complete catalogue
  std::string error;                       // otherwise what is wrong, naming the entry
};

// Reads a catalogue. Every pre-level kind needs three offers, every in-level kind a price, and
// the life refill and the continue a price; unknown kinds and keys are refused.
ShopCatalogueParse ParseShopCatalogue(std::string_view json_text);

}  // namespace prismdrop
