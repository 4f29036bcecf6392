// Named sorting layers: renderers draw layer by layer in the order listed here, then by their
// order in layer, then in hierarchy order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
 public:
  // The layers, back to front. Default: "Background", "Default", "Foreground", "Effects", "UI".
  static const std::vector<std::string>& names();
  // Replaces the list (back to front); "Default" is added at the front when missing.
  static void Set(std::vector<std::string> backToFront);
  // Drawing rank of a layer; an unknown name logs a warning once and ranks as "Default".
  static int Rank(std::string_view name);
  static bool Exists(std::string_view name);
};

}  // namespace engine
