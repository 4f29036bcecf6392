// The upload rule: an upload is a change from the record the session was last sent, and only
// the catalogue's offers at their prices may raise a boost count.
#include "server/economy_rules.h"

#include <gtest/gtest.h>

#include "server/shop_catalogues.h"

namespace prismdrop::server {
namespace {

// Tests the upload rule by building a base record, deriving uploads from it and comparing the
// verdicts. Records made here start from StartingEconomy, so coin_b, item_d and item_e agree
// between them and the verdict turns on the gems and the three sold counters, unless a case
// changes another field itself. One test buys each listed offer at and around its price, one runs
// a table of other changes, and the last ties the starting record to the constants the game
// uploads.
Economy Record(uint32_t gems, uint32_t bombs, uint32_t stripes, uint32_t packages) {
  Economy economy = StartingEconomy();
  economy.coin_a = gems;
  economy.item_a = bombs;
  economy.item_b = stripes;
  economy.item_c = packages;
  return economy;
}

struct Offer {
  BoostType kind;
  uint32_t count;
  uint32_t price;
};

// Every offer of the catalogue, with the record it raises.
Economy Bought(const Economy& base, const Offer& offer, uint32_t count, uint32_t price) {
  // `count` and `price` are passed apart from the offer so that a test can make either one wrong;
  // the offer itself only selects the counter.
  Economy after = base;
  after.coin_a -= price;
  if (offer.kind == BoostType::Colorful_bomb) after.item_a += count;
  if (offer.kind == BoostType::Stripes) after.item_b += count;
  if (offer.kind == BoostType::Packages) after.item_c += count;
  return after;
}

TEST(EconomyRules, EveryOfferIsAcceptedAtItsPriceOnly) {
  const ShopCatalogue& catalogue = BuiltInShopCatalogue();
  // Counts and prices are written out rather than read from the catalogue, so a change to a listed
  // offer there fails this test.
  const Offer offers[] = {
      {BoostType::Colorful_bomb, 1, 25},  {BoostType::Colorful_bomb, 3, 65},
      {BoostType::Colorful_bomb, 5, 100}, {BoostType::Stripes, 1, 15},
      {BoostType::Stripes, 3, 40},        {BoostType::Stripes, 5, 60},
      {BoostType::Packages, 1, 20},       {BoostType::Packages, 3, 50},
      {BoostType::Packages, 5, 80},
  };
  // The gems must cover the dearest offer, 100: the subtraction in Bought is unsigned and would
  // wrap into a rise.
  const Economy base = Record(500, 2, 2, 2);
  for (const Offer& offer : offers) {
    const std::string what =
        std::string(BoostTypeName(offer.kind)) + " x" + std::to_string(offer.count);
    EXPECT_EQ(JudgeEconomyChange(catalogue, base, Bought(base, offer, offer.count, offer.price)),
              EconomyVerdict::kAccepted)
        << what;
    EXPECT_EQ(
        JudgeEconomyChange(catalogue, base, Bought(base, offer, offer.count, offer.price - 1)),
        EconomyVerdict::kWrongPrice)
        << what << " one gem short";
    // One more than 1, 3 or 5 is a rise of 2, 4 or 6, which no offer sells, so the lookup fails
    // before the price is compared.
    EXPECT_EQ(
        JudgeEconomyChange(catalogue, base, Bought(base, offer, offer.count + 1, offer.price)),
        EconomyVerdict::kUnpricedRise)
        << what << " and one more";
  }
}

TEST(EconomyRules, JudgesOtherChangesAgainstTheSessionsRecord) {
  const ShopCatalogue& catalogue = BuiltInShopCatalogue();
  struct Case {
    const char* what;
    Economy uploaded;
    EconomyVerdict verdict;
  };
  const Economy base = Record(100, 2, 2, 2);
  Economy coin_b_up = base;
  coin_b_up.coin_b += 1;
  Economy item_d_bought = base;
  item_d_bought.item_d += 1;
  // The gems fall as well, by the price of one colour bomb, to show that paying does not make
  // item_d purchasable.
  item_d_bought.coin_a -= 25;
  // Two offers add up: a bomb at 25 and stripes at 15 take 100 gems to 60. A boost used beside a
  // purchase does not lower the price, so 75 is right there.
  const Case cases[] = {
      {"unchanged", base, EconomyVerdict::kAccepted},
      {"refill or continue", Record(88, 2, 2, 2), EconomyVerdict::kAccepted},
      // No counter of the record holds in-level boosts: buying one is a fall of the gems.
      {"an in-level boost bought", Record(90, 2, 2, 2), EconomyVerdict::kAccepted},
      {"boost used", Record(100, 1, 2, 2), EconomyVerdict::kAccepted},
      {"everything to zero", Record(0, 0, 0, 0), EconomyVerdict::kAccepted},
      {"two offers in one upload", Record(60, 3, 3, 2), EconomyVerdict::kAccepted},
      {"one boost bought, another used", Record(75, 3, 1, 2), EconomyVerdict::kAccepted},
      {"gems rise", Record(101, 2, 2, 2), EconomyVerdict::kCurrencyRise},
      {"coin_b rises", coin_b_up, EconomyVerdict::kCurrencyRise},
      {"one gem buys everything", Record(99, 4294967295u, 4294967295u, 4294967295u),
       EconomyVerdict::kUnpricedRise},
      {"boost for free", Record(100, 3, 2, 2), EconomyVerdict::kWrongPrice},
      {"boost and a refill in one upload", Record(63, 3, 2, 2), EconomyVerdict::kWrongPrice},
      {"a counter nobody sells", item_d_bought, EconomyVerdict::kUnpricedRise},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeEconomyChange(catalogue, base, c.uploaded), c.verdict) << c.what;
  }
}

TEST(EconomyRules, TheGamesConstantUploadsMatchTheStartingRecord) {
  // The game always uploads coin_b 10, item_d 5 and item_e 5.
  Economy upload = StartingEconomy();
  upload.coin_b = 10;
  upload.item_d = 5;
  upload.item_e = 5;
  // A starting value below one of these constants would make the game's ordinary upload look like
  // a rise and be refused.
  EXPECT_EQ(JudgeEconomyChange(BuiltInShopCatalogue(), StartingEconomy(), upload),
            EconomyVerdict::kAccepted);
}

}  // namespace
}  // namespace prismdrop::server
