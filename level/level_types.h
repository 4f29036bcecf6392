// The level goal, limit, ingredient and collect-item enumerations, with their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace prismdrop {

enum class Target : std::int32_t { SCORE = 0, COLLECT = 1, INGREDIENT = 2, BLOCKS = 3 };
enum class LIMIT : std::int32_t { MOVES = 0, TIME = 1 };
enum class Ingredients : std::int32_t { None = 0, Ingredient1 = 1, Ingredient2 = 2 };
enum class CollectItems : std::int32_t {
  None = 0,
  Item1 = 1,
  Item2 = 2,
  Item3 = 3,
  Item4 = 4,
  Item5 = 5,
  Item6 = 6
};

std::string_view ToString(Target v);
std::string_view ToString(LIMIT v);
std::string_view ToString(Ingredients v);
std::string_view ToString(CollectItems v);

// The enumeration value of a number read from a level file, or nothing when out of range.
std::optional<Target> TargetFromInt(int v);
std::optional<LIMIT> LimitFromInt(int v);
std::optional<Ingredients> IngredientsFromInt(int v);
std::optional<CollectItems> CollectItemsFromInt(int v);
// The goal kind by its name ("SCORE", "COLLECT", ...), as written in target lists.
std::optional<Target> TargetFromName(std::string_view name);

}  // namespace prismdrop
