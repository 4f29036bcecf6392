// A UI picture filling its rectangle; without a sprite a plain colour panel. Filled images show
// only a fraction of the picture (progress bars).
#pragma once

#include "engine/graphics/graphic.h"
#include "engine/graphics/sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };

  Sprite sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // 0: fill from the left (horizontal) or bottom (vertical); 1: from the right or top.
  int fillOrigin = 0;
  // Shown fraction of a Filled image, clamped to 0 ... 1 when drawn.
  float fillAmount = 1.0f;
  // Fits the picture inside the rectangle with its aspect kept, instead of stretching.
  bool preserveAspect = false;

  void DrawUI(DrawContext& ctx, const Affine2D& localToView) override;
};

}  // namespace engine
