// Judging uploaded economy records, and the starting record.
#include "server/economy_rules.h"

namespace prismdrop::server {

EconomyVerdict JudgeEconomyUpdate(const Economy& stored, const Economy& uploaded) {
  if (uploaded.coin_a > stored.coin_a || uploaded.coin_b > stored.coin_b) {
    return EconomyVerdict::kCurrencyRise;
  }
  const bool items_rise = uploaded.item_a > stored.item_a || uploaded.item_b > stored.item_b ||
                          uploaded.item_c > stored.item_c || uploaded.item_d > stored.item_d ||
                          uploaded.item_e > stored.item_e;
  if (items_rise && uploaded.coin_a == stored.coin_a) {
    return EconomyVerdict::kItemsRiseWithoutSpend;
  }
  return EconomyVerdict::kAccepted;
}

const char* EconomyVerdictText(EconomyVerdict verdict) {
  switch (verdict) {
    case EconomyVerdict::kAccepted:
      return "accepted";
    case EconomyVerdict::kCurrencyRise:
      return "currency may not rise";
    case EconomyVerdict::kItemsRiseWithoutSpend:
      return "items may rise only when gems are spent";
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
