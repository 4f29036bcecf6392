// The shop catalogue the game's shops show: the asset "shop_catalogue.json", the same file the
// game server compiles in and judges purchases by, so what a shop asks is what the server takes.
#pragma once

#include <optional>

#include "economy/shop_catalogue.h"

namespace prismdrop {

// The catalogue of the asset folder, read again after the folder or the cache changes; nullptr
// (with one error line per read) when the file is missing or not a complete catalogue.
const ShopCatalogue* GameShopCatalogue();

// The gem price of one in-level boost of `type` (extra moves and extra time, the free swap, the
// bomb, the colour change); nullopt when the catalogue cannot be read or does not price it.
std::optional<int> InLevelBoostPrice(BoostType type);
// The gem price of playing on after the limit ran out; nullopt without a catalogue.
std::optional<int> ContinuePrice();

}  // namespace prismdrop
