// The upload rule: no currency is ever created by an upload.
#include "server/economy_rules.h"

#include <gtest/gtest.h>

namespace prismdrop::server {
namespace {

Economy Record(uint32_t gems, uint32_t bombs, uint32_t stripes, uint32_t packages) {
  Economy economy = StartingEconomy();
  economy.coin_a = gems;
  economy.item_a = bombs;
  economy.item_b = stripes;
  economy.item_c = packages;
  return economy;
}

TEST(EconomyRules, JudgesUploadsAgainstTheStoredRecord) {
  struct Case {
    const char* what;
    Economy uploaded;
    EconomyVerdict verdict;
  };
  const Economy stored = Record(100, 2, 2, 2);
  Economy coin_b_up = stored;
  coin_b_up.coin_b += 1;
  Economy item_d_up_with_spend = stored;
  item_d_up_with_spend.item_d += 1;
  item_d_up_with_spend.coin_a -= 1;
  const Case cases[] = {
      {"unchanged", stored, EconomyVerdict::kAccepted},
      {"gems spent", Record(88, 2, 2, 2), EconomyVerdict::kAccepted},
      {"boost bought", Record(50, 5, 2, 2), EconomyVerdict::kAccepted},
      {"boost used", Record(100, 1, 2, 2), EconomyVerdict::kAccepted},
      {"everything to zero", Record(0, 0, 0, 0), EconomyVerdict::kAccepted},
      {"gems rise", Record(101, 2, 2, 2), EconomyVerdict::kCurrencyRise},
      {"gems rise with a boost", Record(4000000000u, 9, 2, 2), EconomyVerdict::kCurrencyRise},
      {"coin_b rises", coin_b_up, EconomyVerdict::kCurrencyRise},
      {"boost for free", Record(100, 3, 2, 2), EconomyVerdict::kItemsRiseWithoutSpend},
      {"one boost up, one used", Record(100, 3, 1, 2), EconomyVerdict::kItemsRiseWithoutSpend},
      {"unused item bought", item_d_up_with_spend, EconomyVerdict::kAccepted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeEconomyUpdate(stored, c.uploaded), c.verdict) << c.what;
  }
}

TEST(EconomyRules, TheGamesConstantUploadsMatchTheStartingRecord) {
  // The game always uploads coin_b 10, item_d 5 and item_e 5.
  Economy upload = StartingEconomy();
  upload.coin_b = 10;
  upload.item_d = 5;
  upload.item_e = 5;
  EXPECT_EQ(JudgeEconomyUpdate(StartingEconomy(), upload), EconomyVerdict::kAccepted);
}

}  // namespace
}  // namespace prismdrop::server
