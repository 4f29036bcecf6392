// Showing the map tiles near the view.
#include "map/map_tiles.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/sprite_renderer.h"

namespace prismdrop {

void MapTiles::LateUpdate() {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return;
  std::vector<std::pair<engine::GameObject*, engine::Rect>> tiles;
  float bottom = 0.0f;
  float top = 0.0f;
  for (engine::Transform* child : transform().children()) {
    const auto* picture = child->gameObject().GetComponent<engine::SpriteRenderer>();
    if (picture == nullptr) continue;
    const engine::Rect area = picture->worldBounds();
    bottom = tiles.empty() ? area.yMin() : std::min(bottom, area.yMin());
    top = tiles.empty() ? area.yMax() : std::max(top, area.yMax());
    tiles.emplace_back(&child->gameObject(), area);
  }
  // The view as the map camera will have it once it has kept it inside the map, which may
  // happen later in this frame: a fling past the top shows the top tile, not nothing.
  engine::Rect view = camera->visibleWorldRect();
  view.y = std::clamp(view.y, bottom, std::max(bottom, top - view.height));
  const engine::Rect near{view.xMin() - Margin, view.yMin() - Margin, view.width + 2 * Margin,
                          view.height + 2 * Margin};
  for (auto& [tile, area] : tiles) {
    const bool show = area.Overlaps(near);
    if (tile->activeSelf() != show) tile->SetActive(show);
  }
}

}  // namespace prismdrop
