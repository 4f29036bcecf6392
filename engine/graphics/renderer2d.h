// Base of components drawn in the world (sprites, particles): where they sit in the drawing
// order. The frame renderer draws by sorting layer, then order in layer, then hierarchy order.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

class DrawContext;

class Renderer2D : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // Draws through ctx.worldToView(); called only while active and enabled.
  virtual void Draw(DrawContext& ctx) = 0;
};

}  // namespace engine
