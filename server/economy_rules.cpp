// Judging uploaded economy changes by the catalogue, and the starting record.
#include "server/economy_rules.h"

#include <cstdint>

namespace prismdrop::server {

namespace {

// The counted boost kinds and their counters in the economy record.
struct SoldCounter {
  BoostType kind;
  // A pointer to member lets one loop read the same counter from both the base and the uploaded
  // record.
  uint32_t Economy::*counter;
};
constexpr SoldCounter kSoldCounters[] = {
    {BoostType::Colorful_bomb, &Economy::item_a},
    {BoostType::Stripes, &Economy::item_b},
    {BoostType::Packages, &Economy::item_c},
};

}  // namespace

EconomyVerdict JudgeEconomyChange(const ShopCatalogue& catalogue, const Economy& base,
                                  const Economy& uploaded) {
  // Must come before the subtraction that gives `spent`: the counts are unsigned, and a risen
  // coin_a would wrap there.
  if (uploaded.coin_a > base.coin_a || uploaded.coin_b > base.coin_b) {
    return EconomyVerdict::kCurrencyRise;
  }
  if (uploaded.item_d > base.item_d || uploaded.item_e > base.item_e) {
    return EconomyVerdict::kUnpricedRise;
  }
  // 64 bits wide, so the sum of three 32-bit prices cannot overflow.
  uint64_t price = 0;
  for (const SoldCounter& sold : kSoldCounters) {
    const uint32_t before = base.*sold.counter;
    const uint32_t after = uploaded.*sold.counter;
    if (after <= before) continue;
    // The whole rise is looked up as one count: going from 2 to 5 asks for an offer of 3, never
    // for three offers of 1.
    const std::optional<uint32_t> offer = catalogue.PriceOf(sold.kind, after - before);
    if (!offer) return EconomyVerdict::kUnpricedRise;
    price += *offer;
  }
  const uint64_t spent = base.coin_a - uploaded.coin_a;
  // Without a rise `price` stays 0 and any fall of the gems passes. With one, the match is exact:
  // 100 to 63 gems for a boost priced 25 spends 37 and is refused.
  if (price > 0 && spent != price) return EconomyVerdict::kWrongPrice;
  return EconomyVerdict::kAccepted;
}

const char* EconomyVerdictText(EconomyVerdict verdict) {
  switch (verdict) {
    case EconomyVerdict::kAccepted:
      return "accepted";
    case EconomyVerdict::kCurrencyRise:
      return "currency may not rise";
    case EconomyVerdict::kUnpricedRise:
      return "no offer sells that rise";
    case EconomyVerdict::kWrongPrice:
      return "gems must fall by the price of the offers bought";
  }
  return "refused";
}

Economy StartingEconomy() {
  Economy economy;
  economy.coin_a = 30;
  economy.coin_b = 10;
  economy.item_d = 5;
  economy.item_e = 5;
  return economy;
}

}  // namespace prismdrop::server
