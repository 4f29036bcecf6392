// The sorting layer list.
#include "engine/graphics/sorting_layers.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"

namespace engine {
namespace {
// Keeps one ordered list of layer names for the whole program and turns a name into its position
// there. Set swaps the contents in place, so a reference from names() shows the new list. Set also
// guarantees a "Default" entry, which Rank falls back on for unknown names.
std::vector<std::string>& List() {
  static std::vector<std::string> list{"Background", "Default", "Foreground", "Effects", "UI"};
  return list;
}
}  // namespace

const std::vector<std::string>& SortingLayers::names() {
  return List();
}

void SortingLayers::Set(std::vector<std::string> backToFront) {
  if (std::find(backToFront.begin(), backToFront.end(), "Default") == backToFront.end()) {
    backToFront.insert(backToFront.begin(), "Default");
  }
  List() = std::move(backToFront);
}

bool SortingLayers::Exists(std::string_view name) {
  return std::find(List().begin(), List().end(), name) != List().end();
}

int SortingLayers::Rank(std::string_view name) {
  const auto& list = List();
  if (auto it = std::find(list.begin(), list.end(), name); it != list.end()) {
    return static_cast<int>(it - list.begin());
  }
  static std::set<std::string, std::less<>> reported;
  // The insert succeeds only the first time a name is seen, which limits the warning to one per
  // name.
  if (reported.insert(std::string(name)).second) {
    LogWarning("Graphics: unknown sorting layer \"", name, "\", drawn as \"Default\"");
  }
  return Rank("Default");
}

}  // namespace engine
