// What a client may change in its economy record. The client uploads its counts after every
// purchase or use of a boost; the server reads an upload as the change from the record it last
// sent to that session and accepts only changes the shop's catalogue prices.
#pragma once

#include "economy/shop_catalogue.h"
#include "server/storage/store.h"

namespace prismdrop::server {

enum class EconomyVerdict {
  kAccepted,
  kCurrencyRise,  // coin_a or coin_b above the record the session holds
  kUnpricedRise,  // an item rose by a count no offer sells, or a counter nobody sells rose
  kWrongPrice,    // items rose but the gems did not fall by exactly the price of those offers
};

// Judges an upload against the record the session was last sent (`base`): the currencies
// (coin_a gems, coin_b) never rise; colour bombs (item_a), stripes (item_b) and packages
// (item_c) may rise only by the count of one of their offers, and only when the gems fall by
// exactly the sum of those offers' prices; item_d and item_e never rise. Falls are always
// accepted: gems spent on refills, continues or in-level boosts, boosts used.
EconomyVerdict JudgeEconomyChange(const ShopCatalogue& catalogue, const Economy& base,
                                  const Economy& uploaded);

const char* EconomyVerdictText(EconomyVerdict verdict);

// The record a new player starts with: a few gems to try the shop, and for the counters the game
// does not track (coin_b, item_d, item_e) the constants the game uploads, so that its uploads
// never look like a rise.
Economy StartingEconomy();

}  // namespace prismdrop::server
