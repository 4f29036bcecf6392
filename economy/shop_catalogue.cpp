// Reading the shop's catalogue from its JSON text.
#include "economy/shop_catalogue.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace prismdrop {

namespace {

using Json = nlohmann::json;

// This list and the next serve two checks: KindNamed accepts only names found in them, and
// Complete demands an entry for each of their kinds. Adding a kind here therefore makes every
// catalogue without it invalid.
constexpr BoostType kPreLevelKinds[] = {BoostType::Colorful_bomb, BoostType::Stripes,
                                        BoostType::Packages};
constexpr BoostType kInLevelKinds[] = {BoostType::ExtraMoves, BoostType::ExtraTime, BoostType::Hand,
                                       BoostType::Bomb, BoostType::Random_color};

// A whole number from 1 to 2^32-1, or nullopt.
std::optional<uint32_t> PositiveCount(const Json& value) {
  // A number written with a fraction, such as 5.0, is stored as floating point and refused here,
  // as are strings and null.
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<int64_t>();
  // Comparing in 64 bits catches values too big for uint32_t before the cast could cut them:
  // 4294967296 is refused instead of becoming 0. An unsigned value above the int64_t range turns
  // negative in the get above and fails the lower bound.
  if (number < 1 || number > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(number);
}

// The kind named `name` among `kinds`, or nullopt.
template <size_t N>
std::optional<BoostType> KindNamed(const std::string& name, const BoostType (&kinds)[N]) {
  for (BoostType kind : kinds) {
    if (BoostTypeName(kind) == name) return kind;
  }
  return std::nullopt;
}

// Fills the caller's catalogue while walking the JSON tree. Each step returns an empty string on
// success or the message of the first problem, which ends the reading at once. After a failure the
// catalogue may be partly filled, so the caller must drop it.
class Reader {
 public:
  explicit Reader(ShopCatalogue& out) : out_(out) {}

  std::string Read(const Json& root) {
    if (!root.is_object()) return "the catalogue must be a JSON object";
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string& key = it.key();
      std::string why;
      if (key == "pre_level") {
        why = PreLevel(it.value());
      } else if (key == "in_level") {
        why = InLevel(it.value());
      } else if (key == "life_refill") {
        why = Price(it.value(), key, out_.life_refill);
      } else if (key == "continue") {
        why = Price(it.value(), key, out_.continue_price);
      } else {
        why = "unknown key \"" + key + "\"";
      }
      if (!why.empty()) return why;
    }
    // Completeness is judged only after all keys were read, so a wrong entry is reported before a
    // missing one.
    return Complete();
  }

 private:
  // Writes the price only when it is valid, so a stored price is never 0; Complete relies on that.
  // The message puts its own quotes around `what`.
  static std::string Price(const Json& value, const std::string& what, uint32_t& price) {
    const auto number = PositiveCount(value);
    if (!number) return "\"" + what + "\" must be a whole number of gems from 1 to 4294967295";
    price = *number;
    return {};
  }

  std::string PreLevel(const Json& value) {
    if (!value.is_object()) return "\"pre_level\" must map boost kinds to their offers";
    for (auto it = value.begin(); it != value.end(); ++it) {
      const auto kind = KindNamed(it.key(), kPreLevelKinds);
      if (!kind) return "\"pre_level\": \"" + it.key() + "\" is not a pre-level boost kind";
      // The index operator creates the kind's entry before its offers are checked. A failure
      // leaves it there, but also stops the reading, so Complete never mistakes it for a finished
      // one.
      if (std::string why = Offers(it.value(), it.key(), out_.pre_level[*kind]); !why.empty()) {
        return why;
      }
    }
    return {};
  }

  static std::string Offers(const Json& value, const std::string& kind,
                            std::array<ShopOffer, 3>& offers) {
    const std::string where = "\"pre_level\": \"" + kind + "\"";
    // The size must be settled first, because the loop below indexes the JSON array by the
    // positions of `offers`.
    if (!value.is_array() || value.size() != offers.size()) {
      return where + " needs three offers";
    }
    for (size_t i = 0; i < offers.size(); ++i) {
      const Json& offer = value[i];
      // Calling value() on something other than an object throws, hence the is_object test. A
      // missing key yields null, which PositiveCount refuses like any other wrong type.
      const auto count =
          offer.is_object() ? PositiveCount(offer.value("count", Json())) : std::nullopt;
      const auto price =
          offer.is_object() ? PositiveCount(offer.value("price", Json())) : std::nullopt;
      // With both keys present, a size other than 2 means an extra key, so a misspelt or
      // additional field is refused rather than ignored.
      if (!count || !price || offer.size() != 2) {
        return where + " offer " + std::to_string(i + 1) +
               " needs exactly a \"count\" and a \"price\", whole numbers of at least 1";
      }
      // PriceOf finds an offer by its count alone, so a repeated count would hide the later offer.
      // Counts 1, 1, 5 fail at the second offer.
      for (size_t earlier = 0; earlier < i; ++earlier) {
        if (offers[earlier].count == *count) return where + " sells the same count twice";
      }
      offers[i] = ShopOffer{*count, *price};
    }
    return {};
  }

  std::string InLevel(const Json& value) {
    if (!value.is_object()) return "\"in_level\" must map boost kinds to gem prices";
    for (auto it = value.begin(); it != value.end(); ++it) {
      const auto kind = KindNamed(it.key(), kInLevelKinds);
      if (!kind) return "\"in_level\": \"" + it.key() + "\" is not an in-level boost kind";
      // The quotes inside this argument join with those Price adds, so a bad Hand price is
      // reported as "in_level": "Hand" must be a whole number.
      if (std::string why = Price(it.value(), "in_level\": \"" + it.key(), out_.in_level[*kind]);
          !why.empty()) {
        return why;
      }
    }
    return {};
  }

  std::string Complete() const {
    for (BoostType kind : kPreLevelKinds) {
      if (!out_.pre_level.contains(kind)) {
        return "\"pre_level\" has no offers of " + std::string(BoostTypeName(kind));
      }
    }
    for (BoostType kind : kInLevelKinds) {
      if (!out_.in_level.contains(kind)) {
        return "\"in_level\" has no price of " + std::string(BoostTypeName(kind));
      }
    }
    // Zero is the field's default and Price refuses it as input, so here it can only mean that the
    // key was absent.
    if (out_.life_refill == 0) return "\"life_refill\" is missing";
    if (out_.continue_price == 0) return "\"continue\" is missing";
    return {};
  }

  ShopCatalogue& out_;
};

}  // namespace

// The pointer leads into this catalogue's own map, so it must not outlive the catalogue or the
// entry.
const std::array<ShopOffer, 3>* ShopCatalogue::Offers(BoostType type) const {
  const auto it = pre_level.find(type);
  return it == pre_level.end() ? nullptr : &it->second;
}

// Only an exact count matches; nothing is combined or rounded. With offers of 1, 3 and 5, asking
// for 2 gives nullopt.
std::optional<uint32_t> ShopCatalogue::PriceOf(BoostType type, uint32_t count) const {
  const std::array<ShopOffer, 3>* offers = Offers(type);
  if (!offers) return std::nullopt;
  for (const ShopOffer& offer : *offers) {
    if (offer.count == count) return offer.price;
  }
  return std::nullopt;
}

ShopCatalogueParse ParseShopCatalogue(std::string_view json_text) {
  // The last argument turns exceptions off: malformed text comes back as a discarded value, tested
  // next.
  const Json root = Json::parse(json_text, nullptr, false);
  if (root.is_discarded()) return {std::nullopt, "the catalogue is not valid JSON"};
  ShopCatalogue catalogue;
  if (std::string why = Reader(catalogue).Read(root); !why.empty()) return {std::nullopt, why};
  return {std::move(catalogue), {}};
}

}  // namespace prismdrop
