// The shop catalogue the game's shops show: the asset "shop_catalogue.json", the same file the
// game server compiles in and judges purchases by, so what a shop asks is what the server takes.
#pragma once

#include "economy/shop_catalogue.h"

// The catalogue of the asset folder, read again after the folder or the cache changes; nullptr
// (with one error line per read) when the file is missing or not a complete catalogue.
const ShopCatalogue* GameShopCatalogue();
