// The shop's catalogue: the shipped file and the texts it refuses.
#include "economy/shop_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace prismdrop {

namespace {

// Without the environment variable the path is relative to the working directory. A file that
// cannot be opened gives an empty text, which then shows up as a parse error in the test.
std::string ShippedCatalogueText() {
  const char* assets = std::getenv("PRISMDROP_ASSETS");
  std::ifstream file(std::string(assets ? assets : "assets") + "/shop_catalogue.json");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ShopCatalogue, TheShippedFileHoldsTheShopsPrices) {
  // The assertion must come before the dereference below; it ends the test with the parser's
  // message when there is no catalogue.
  const ShopCatalogueParse parsed = ParseShopCatalogue(ShippedCatalogueText());
  ASSERT_TRUE(parsed.catalogue) << parsed.error;
  const ShopCatalogue& catalogue = *parsed.catalogue;
  struct Case {
    BoostType kind;
    uint32_t prices[3];
  };
  for (const Case& c :
       {Case{BoostType::Colorful_bomb, {25, 65, 100}}, Case{BoostType::Stripes, {15, 40, 60}},
        Case{BoostType::Packages, {20, 50, 80}}}) {
    // Counts and prices pair by position: for Stripes, 1 costs 15, 3 cost 40 and 5 cost 60.
    const uint32_t counts[3] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(catalogue.PriceOf(c.kind, counts[i]), c.prices[i]) << BoostTypeName(c.kind);
    }
    EXPECT_EQ(catalogue.PriceOf(c.kind, 2), std::nullopt) << "no offer sells two";
  }
  EXPECT_EQ(catalogue.life_refill, 12u);
  EXPECT_EQ(catalogue.continue_price, 12u);
  EXPECT_EQ(catalogue.in_level.size(), 5u);
  // Hand has a price in in_level, yet Offers searches only the pre-level map.
  EXPECT_EQ(catalogue.Offers(BoostType::Hand), nullptr);
}

TEST(ShopCatalogue, RefusesIncompleteOrMalformedTexts) {
  const std::string offers =
      R"([{"count":1,"price":2},{"count":3,"price":4},{"count":5,"price":6}])";
  const std::string in_level =
      R"({"ExtraMoves":1,"ExtraTime":1,"Hand":1,"Bomb":1,"Random_color":1})";
  // Builds a full catalogue in which only the Colorful_bomb offers and the tail vary. `extra`
  // lands just before the closing brace, so it has to begin with a comma.
  const auto catalogue = [&](const std::string& bomb_offers, const std::string& extra) {
    return R"({"pre_level":{"Colorful_bomb":)" + bomb_offers + R"(,"Stripes":)" + offers +
           R"(,"Packages":)" + offers + R"(},"in_level":)" + in_level +
           R"(,"life_refill":12,"continue":12)" + extra + "}";
  };
  // The unchanged text must parse, or the refusals below could come from the template rather than
  // from the altered part.
  ASSERT_TRUE(ParseShopCatalogue(catalogue(offers, "")).catalogue);
  struct Case {
    const char* what;
    std::string text;
    const char* names;
  };
  // The last two texts also lack the other top-level keys. Hand is still the error named, since
  // kinds are checked while reading, and Colorful_bomb is named because Complete looks for it
  // first.
  const Case cases[] = {
      {"not JSON", "{", "not valid JSON"},
      {"two offers", catalogue(R"([{"count":1,"price":2},{"count":3,"price":4}])", ""),
       "Colorful_bomb\" needs three offers"},
      {"free offer",
       catalogue(R"([{"count":1,"price":0},{"count":3,"price":4},{"count":5,"price":6}])", ""),
       "offer 1"},
      {"same count twice",
       catalogue(R"([{"count":1,"price":2},{"count":1,"price":4},{"count":5,"price":6}])", ""),
       "same count twice"},
      {"unknown key", catalogue(offers, R"(,"gems":5)"), "unknown key \"gems\""},
      {"in-level kind sold before the level", R"({"pre_level":{"Hand":)" + offers + "}}",
       "\"Hand\" is not a pre-level boost kind"},
      {"kind missing", R"({"pre_level":{"Stripes":)" + offers + "}}", "no offers of Colorful_bomb"},
  };
  for (const Case& c : cases) {
    const ShopCatalogueParse parsed = ParseShopCatalogue(c.text);
    EXPECT_FALSE(parsed.catalogue) << c.what;
    // Matching a fragment of the message proves the text failed for the intended reason: a price
    // of 0 in the first offer must name "offer 1".
    EXPECT_NE(parsed.error.find(c.names), std::string::npos) << c.what << ": " << parsed.error;
  }
}

}  // namespace

}  // namespace prismdrop
