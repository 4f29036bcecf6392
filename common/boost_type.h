// The boost kinds of the game and which of them the wallet counts. Header only and free of other
// game headers, so the level engine and the board can name boosts without the wallet.
#pragma once

#include <string_view>

namespace prismdrop {

enum class BoostType {
  ExtraMoves = 0,
  Packages = 1,
  Stripes = 2,
  ExtraTime = 3,
  Bomb = 4,
  Colorful_bomb = 5,
  Hand = 6,
  Random_color = 7,
  None = 8,
};

// Number of values, None included (the boost shop's product list is indexed by value).
inline constexpr int kBoostTypeCount = 9;

// The three pre-level kinds are bought, owned and counted on the server; the others are in-level
// boosts that nobody counts.
constexpr bool IsCountedBoost(BoostType type) {
  return type == BoostType::Packages || type == BoostType::Stripes ||
         type == BoostType::Colorful_bomb;
}

// The enumeration name ("Colorful_bomb"); "None" for values outside the enumeration.
constexpr std::string_view BoostTypeName(BoostType type) {
  switch (type) {
    case BoostType::ExtraMoves:
      return "ExtraMoves";
    case BoostType::Packages:
      return "Packages";
    case BoostType::Stripes:
      return "Stripes";
    case BoostType::ExtraTime:
      return "ExtraTime";
    case BoostType::Bomb:
      return "Bomb";
    case BoostType::Colorful_bomb:
      return "Colorful_bomb";
    case BoostType::Hand:
      return "Hand";
    case BoostType::Random_color:
      return "Random_color";
    case BoostType::None:
      break;
  }
  return "None";
}

}  // namespace prismdrop
