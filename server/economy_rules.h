// What a client may change in its economy record. The client uploads absolute counts after every
// purchase or use of a boost; the server accepts only changes that cannot create currency.
#pragma once

#include "server/storage/store.h"

namespace prismdrop::server {

enum class EconomyVerdict {
  kAccepted,
  kCurrencyRise,           // coin_a or coin_b above the stored value
  kItemsRiseWithoutSpend,  // an item count rose while coin_a did not fall
};

// Judges an uploaded record against the stored one: the currencies (coin_a gems, coin_b) never
// rise through an upload, and an item count may rise only in the same upload that lowers the gems
// (a purchase). Counts may always fall.
EconomyVerdict JudgeEconomyUpdate(const Economy& stored, const Economy& uploaded);

const char* EconomyVerdictText(EconomyVerdict verdict);

// The record a new player starts with: a few gems to try the shop, and for the counters the game
// does not track (coin_b, item_d, item_e) the constants the game uploads, so that its uploads
// never look like a rise.
Economy StartingEconomy();

}  // namespace prismdrop::server
