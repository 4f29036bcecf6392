// Component registration and the data fields of the economy's components.
#include "economy/economy_components.h"

#include <array>
#include <string>
#include <string_view>

#include "economy/boost_icon.h"
#include "economy/boost_offer.h"
#include "economy/boost_shop.h"
#include "economy/game_shop_catalogue.h"
#include "economy/init_script.h"
#include "economy/life_shop.h"
#include "economy/lifes_add_counter.h"
#include "economy/shop_handlers.h"
#include "engine/graphics/graphics_components.h"

namespace prismdrop {

namespace {

// The boost kind names, in value order.
constexpr std::array<std::string_view, kBoostTypeCount> kBoostNames = {
    "ExtraMoves",    "Packages", "Stripes",      "ExtraTime", "Bomb",
    "Colorful_bomb", "Hand",     "Random_color", "None"};

// A name's position is cast straight to GameState, so this order must follow the enum. A name
// inserted or moved here alone would silently attach ads to a different state.
constexpr std::array<std::string_view, 16> kStateNames = {
    "Map",          "PrepareGame",    "Playing",          "Highscore",
    "GameOver",     "Pause",          "PreWinAnimations", "Win",
    "WaitForPopup", "WaitAfterClose", "BlockedGame",      "Tutorial",
    "PreTutorial",  "WaitForPotion",  "PreFailed",        "RegenLevel"};

// The value named `name` in `names` (value = position), or -1.
template <size_t N>
int IndexOfName(const std::array<std::string_view, N>& names, std::string_view name) {
  // The comparison is exact, including case and underscores: "Bomb" gives 4, "bomb" gives -1.
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// A boost kind written by name (or by number).
void ReadBoostType(engine::FieldReader& f, std::string_view key, BoostType& out) {
  const nlohmann::json* v = f.Get(key);
  // An absent key is not an error; `out` keeps the value it had.
  if (!v) return;
  // The name "Bomb" and the number 4 mean the same kind. Other JSON types, fractions included,
  // become -1 and fail the range check below.
  const int index = v->is_string()           ? IndexOfName(kBoostNames, v->get<std::string>())
                    : v->is_number_integer() ? v->get<int>()
                                             : -1;
  // A number from the data has not gone through the name table, so its range must be checked
  // before the cast.
  if (index < 0 || index >= kBoostTypeCount) {
    f.Fail(key, "is not a boost kind name (ExtraMoves ... None)");
    return;
  }
  out = static_cast<BoostType>(index);
}

void ReadRewardType(engine::FieldReader& f, std::string_view key, RewardedAdsType& out) {
  // The wallet's "currentReward" and the rewarded button's "rewardType" both come through here, so
  // they accept the same three names.
  f.ReadEnum(key, out,
             {{"GetLifes", RewardedAdsType::GetLifes},
              {"GetGems", RewardedAdsType::GetGems},
              {"GetGoOn", RewardedAdsType::GetGoOn}});
}

// "adsEvents": [{"gameEvent": "Win", "adType": "Interstitial", "everyLevel": 3}, ...]
void ReadAdsEvents(InitScript& s, engine::FieldReader& f) {
  const nlohmann::json* list = f.Get("adsEvents");
  if (!list) return;
  if (!list->is_array()) {
    f.Fail("adsEvents", "must be a list of {\"gameEvent\", \"adType\", \"everyLevel\"}");
    return;
  }
  // A list in the data replaces the earlier events instead of adding to them, so an empty list
  // leaves none. Without the key this point is not reached and the events stay.
  s.adsEvents.clear();
  for (const nlohmann::json& entry : *list) {
    AdEvents event;
    // `ok` guards each later step: the fields are looked up only in an object, and after the first
    // bad field the rest are skipped. A field that is absent is accepted and keeps the default of
    // AdEvents.
    bool ok = entry.is_object();
    if (ok && entry.contains("gameEvent")) {
      const int state = entry["gameEvent"].is_string()
                            ? IndexOfName(kStateNames, entry["gameEvent"].get<std::string>())
                            : -1;
      ok = state >= 0;
      if (ok) event.gameEvent = static_cast<GameState>(state);
    }
    if (ok && entry.contains("adType")) {
      const std::string type =
          entry["adType"].is_string() ? entry["adType"].get<std::string>() : "";
      // "Interstitial" is accepted without an assignment and so leaves adType at its default. A
      // value that is not a string was turned into empty text above and matches none of the names.
      ok = type == "Interstitial" || type == "StaticInterstitial" || type == "RewardedVideo";
      if (type == "StaticInterstitial") event.adType = AdType::StaticInterstitial;
      if (type == "RewardedVideo") event.adType = AdType::RewardedVideo;
    }
    if (ok && entry.contains("everyLevel")) {
      ok = entry["everyLevel"].is_number_integer();
      if (ok) event.everyLevel = entry["everyLevel"].get<int>();
    }
    // One bad entry is reported and left out, while the entries after it are still read.
    if (!ok) {
      f.Fail("adsEvents",
             "has an entry that is not {\"gameEvent\": status name, \"adType\": "
             "Interstitial|StaticInterstitial|RewardedVideo, \"everyLevel\": number}");
      continue;
    }
    s.adsEvents.push_back(event);
  }
}

void ReadInitScript(InitScript& s, engine::FieldReader& f) {
  f.Read("CapOfLife", s.CapOfLife);
  f.Read("TotalTimeForRestLifeHours", s.TotalTimeForRestLifeHours);
  f.Read("TotalTimeForRestLifeMin", s.TotalTimeForRestLifeMin);
  f.Read("TotalTimeForRestLifeSec", s.TotalTimeForRestLifeSec);
  f.Read("losingLifeEveryGame", s.losingLifeEveryGame);
  f.Read("ShowRateEvery", s.ShowRateEvery);
  f.Read("RateURL", s.RateURL);
  f.Read("dailyRewardedFrequency", s.dailyRewardedFrequency);
  // DateTimeManager::IsPeriodPassed chooses its test by this value, so it sets how long a stored
  // stamp blocks a reward.
  f.ReadEnum("dailyRewardedFrequencyTime", s.dailyRewardedFrequencyTime,
             {{"Day", RewardedAdsTime::Day},
              {"Hour", RewardedAdsTime::Hour},
              {"Minute", RewardedAdsTime::Minute}});
  ReadRewardType(f, "currentReward", s.currentReward);
  ReadAdsEvents(s, f);
}

// Reads three whole numbers at `key` of a product entry.
// The offers of a pre-level kind come from the shop catalogue, the one the server prices by.
void FillOffers(BoostType kind, BoostProduct& product) {
  const ShopCatalogue* catalogue = GameShopCatalogue();
  const std::array<ShopOffer, 3>* offers = catalogue ? catalogue->Offers(kind) : nullptr;
  // Without a catalogue, or without offers for this kind, the counts stay 0. HasOffers is then
  // false and BoostShop::SetBoost refuses to open on the kind.
  if (!offers) return;
  // Slot order is kept: catalogue offer 0 ends up on the panel's "BuyBoost1", offer 2 on
  // "BuyBoost3".
  for (size_t i = 0; i < offers->size(); ++i) {
    product.count[i] = static_cast<int>((*offers)[i].count);
    product.GemPrices[i] = static_cast<int>((*offers)[i].price);
  }
}

// "boostProducts": {"Packages": {"icon": "sprites/boosts/Packages", "description": "..."}, ...};
// the counts and prices of the offers are the shop catalogue's.
void ReadBoostProducts(BoostShop& shop, engine::FieldReader& f) {
  const nlohmann::json* products = f.Get("boostProducts");
  // Without the key the list is left as it was; while it is empty, BoostShop::Product returns
  // nullptr for each kind.
  if (!products) return;
  if (!products->is_object()) {
    f.Fail("boostProducts", "must map boost kind names to products");
    return;
  }
  // The list gets its full size first because it is indexed by kind value, whatever order the data
  // uses. Kinds the data doesn't name, or names wrongly, keep an empty product that has no offers.
  shop.boostProducts.assign(static_cast<size_t>(kBoostTypeCount), BoostProduct{});
  for (auto it = products->begin(); it != products->end(); ++it) {
    const int kind = IndexOfName(kBoostNames, it.key());
    const nlohmann::json& entry = it.value();
    // is_object has to be tested before the value() calls, which throw on other JSON types. Their
    // null default is not a string, so a missing field is refused just like one of the wrong type.
    const bool ok = kind >= 0 && entry.is_object() &&
                    entry.value("icon", nlohmann::json()).is_string() &&
                    entry.value("description", nlohmann::json()).is_string();
    if (!ok) {
      f.Fail("boostProducts",
             "entry \"" + it.key() + "\" needs a boost kind name, \"icon\" and \"description\"");
      continue;
    }
    BoostProduct product;
    product.icon = entry["icon"].get<std::string>();
    product.description = entry["description"].get<std::string>();
    // Counts and prices written in the scene entry are not looked at, so the panel cannot show a
    // price that differs from the catalogue's.
    FillOffers(static_cast<BoostType>(kind), product);
    shop.boostProducts[static_cast<size_t>(kind)] = std::move(product);
  }
}

}  // namespace

// Each Add ties a name used in scene data to a component type, with an optional reader for its
// fields, and Method ties a callable name to a member function. These strings are what scenes
// refer to, so renaming one means changing the scenes as well.
void RegisterEconomyComponents(engine::ComponentRegistry& registry) {
  registry.Add<InitScript>("InitScript", &ReadInitScript);
  registry.Add<LIFESAddCounter>("LIFESAddCounter");
  registry
      .Add<BoostIcon>("BoostIcon",
                      [](BoostIcon& b, engine::FieldReader& f) {
                        f.Read("boostCount", b.boostCount);
                        ReadBoostType(f, "boostType", b.type);
                        f.Read("check", b.check);
                      })
      .Method("ActivateBoost", &BoostIcon::ActivateBoost)
      .Method("InitBoost", &BoostIcon::InitBoost);
  // The name "BuyBoost" is bound to BuyOffer, which takes a path, and not to the member BuyBoost,
  // which takes the button object itself.
  registry
      .Add<BoostShop>("BoostShop",
                      [](BoostShop& s, engine::FieldReader& f) {
                        f.Read("icon", s.icon);
                        f.Read("description", s.description);
                        ReadBoostProducts(s, f);
                      })
      .Method("BuyBoost", &BoostShop::BuyOffer);
  registry.Add<BoostOffer>("BoostOffer").Method("Buy", &BoostOffer::Buy);
  // The field reader is left unnamed because nothing is read from the scene: a cost written there
  // has no effect. Without a catalogue CostIfRefill keeps its initial value.
  registry.Add<LifeShop>("LifeShop", [](LifeShop& s, engine::FieldReader&) {
    // The shown price is the catalogue's, as the charged one is (GamState::LifePize).
    if (const ShopCatalogue* catalogue = GameShopCatalogue()) {
      s.CostIfRefill = static_cast<int>(catalogue->life_refill);
    }
  });
  registry
      .Add<RewardedButton>("RewardedButton",
                           [](RewardedButton& b, engine::FieldReader& f) {
                             ReadRewardType(f, "rewardType", b.type);
                           })
      .Method("SetEnabled", &RewardedButton::SetEnabled)
      .Method("CheckLimit", &RewardedButton::CheckLimit);
  registry
      .Add<EconomyPopup>(
          "EconomyPopup",
          [](EconomyPopup& p, engine::FieldReader& f) { f.Read("PlayOnShow", p.PlayOnShow); })
      .Method("CloseMenu", &EconomyPopup::CloseMenu)
      .Method("BuyGems", &EconomyPopup::BuyGems)
      .Method("BuyLifeShop", &EconomyPopup::BuyLifeShop)
      .Method<engine::GameObject*>("BuyLife", &EconomyPopup::BuyLife)
      .Method("GoRate", &EconomyPopup::GoRate);
}

}  // namespace prismdrop
