// Where the server's shop catalogue comes from: the game's own assets/shop_catalogue.json,
// compiled in as the default, or a file named by the settings.
#pragma once

#include <string>

#include "economy/shop_catalogue.h"

namespace prismdrop::server {

// The catalogue the game ships with (the build's assets/shop_catalogue.json).
const ShopCatalogue& BuiltInShopCatalogue();

// Reads a catalogue file in the same format. Throws std::runtime_error naming the file and what
// is wrong with it.
ShopCatalogue LoadShopCatalogue(const std::string& path);

}  // namespace prismdrop::server
