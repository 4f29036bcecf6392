// Names and range checks of the level enumerations.
#include "level/level_types.h"

#include <array>

namespace prismdrop {

namespace {
// Converts the level enumerations to text, and numbers or goal names back to enumerators, through
// one name table per enumeration indexed by the enumerator's value. The public functions are thin
// wrappers over NameOf and FromInt, so the table length is the range check in both directions. An
// enumerator appended in the header needs its name at the same position here; until then ToString
// gives "?" and FromInt refuses its number.
constexpr std::array<std::string_view, 4> kTargetNames = {"SCORE", "COLLECT", "INGREDIENT",
                                                          "BLOCKS"};
constexpr std::array<std::string_view, 2> kLimitNames = {"MOVES", "TIME"};
constexpr std::array<std::string_view, 3> kIngredientNames = {"None", "Ingredient1", "Ingredient2"};
constexpr std::array<std::string_view, 7> kCollectNames = {"None",  "Item1", "Item2", "Item3",
                                                           "Item4", "Item5", "Item6"};

template <class E, std::size_t N>
std::string_view NameOf(E v, const std::array<std::string_view, N>& names) {
  // A negative value becomes a huge unsigned index, so the one comparison with N catches both
  // ends: -1 and 4 both give "?" for a Target.
  const auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view("?");
}

template <class E, std::size_t N>
std::optional<E> FromInt(int v, const std::array<std::string_view, N>&) {
  // The sign is tested before the cast. For Target, 3 gives BLOCKS, while 4 and -1 give nothing.
  if (v < 0 || static_cast<std::size_t>(v) >= N) return std::nullopt;
  return static_cast<E>(v);
}
}  // namespace

std::string_view ToString(Target v) {
  return NameOf(v, kTargetNames);
}
std::string_view ToString(LIMIT v) {
  return NameOf(v, kLimitNames);
}
std::string_view ToString(Ingredients v) {
  return NameOf(v, kIngredientNames);
}
std::string_view ToString(CollectItems v) {
  return NameOf(v, kCollectNames);
}

std::optional<Target> TargetFromInt(int v) {
  return FromInt<Target>(v, kTargetNames);
}
std::optional<LIMIT> LimitFromInt(int v) {
  return FromInt<LIMIT>(v, kLimitNames);
}
std::optional<Ingredients> IngredientsFromInt(int v) {
  return FromInt<Ingredients>(v, kIngredientNames);
}
std::optional<CollectItems> CollectItemsFromInt(int v) {
  return FromInt<CollectItems>(v, kCollectNames);
}

std::optional<Target> TargetFromName(std::string_view name) {
  // The match is exact and case-sensitive, so "score" gives nothing.
  for (std::size_t i = 0; i < kTargetNames.size(); ++i)
    if (kTargetNames[i] == name) return static_cast<Target>(i);
  return std::nullopt;
}

}  // namespace prismdrop
