// A sprite drawn in the world at its object's placement, centred on the object.
#pragma once

#include "engine/core/colored.h"
#include "engine/core/rect.h"
#include "engine/graphics/renderer2d.h"
#include "engine/graphics/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer2D, public Colored {
 public:
  Sprite sprite;
  bool flipX = false;
  bool flipY = false;
  // Size in world units before the object's scale; {0, 0} takes the picture's natural size
  // (pixels / kPixelsPerUnit). One zero edge follows the picture's aspect.
  Vector2 size;

  Color color() const override { return color_; }
  void color(Color value) override { color_ = value; }

  // The size drawn, before the object's scale.
  Vector2 drawSize() const;
  // The drawn rectangle in the object's local space, centred on its origin.
  Rect localBounds() const;
  // The world-axis box around the drawn rectangle.
  Rect worldBounds() const;

  void Draw(DrawContext& ctx) override;

 private:
  Color color_ = Color::white();
};

// Local -> world rectangle as the world-axis box around its four corners.
Rect TransformBounds(const Affine2D& m, const Rect& local);

}  // namespace engine
