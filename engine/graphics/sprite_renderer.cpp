// Sprite drawing and bounds.
#include "engine/graphics/sprite_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/graphics/draw_context.h"

namespace engine {

// Works out how large a sprite is and where it lies, then hands it to the draw context. drawSize
// feeds localBounds, which both the world box and the drawing use, so the two agree. The world box
// takes the lowest and highest of all four transformed corners, because a rotation can make any
// corner the extreme one.
Rect TransformBounds(const Affine2D& m, const Rect& local) {
  const Vector2 corners[4] = {m.TransformPoint({local.xMin(), local.yMin()}),
                              m.TransformPoint({local.xMax(), local.yMin()}),
                              m.TransformPoint({local.xMax(), local.yMax()}),
                              m.TransformPoint({local.xMin(), local.yMax()})};
  Vector2 lo = corners[0];
  Vector2 hi = corners[0];
  for (const Vector2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 SpriteRenderer::drawSize() const {
  if (size.x > 0 && size.y > 0) return size;
  const Vector2 natural = SpriteLibrary::instance().NaturalWorldSize(sprite.path);
  if (natural.x <= 0 || natural.y <= 0) return size;
  // One edge given: with a natural size of 4 by 2 and size.x = 1, the height is 1 * 2 / 4 = 0.5.
  // The check above keeps the divisor from being zero.
  if (size.x > 0) return {size.x, size.x * natural.y / natural.x};
  if (size.y > 0) return {size.y * natural.x / natural.y, size.y};
  return natural;
}

Rect SpriteRenderer::localBounds() const {
  const Vector2 s = drawSize();
  return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

Rect SpriteRenderer::worldBounds() const {
  return TransformBounds(transform().localToWorldMatrix(), localBounds());
}

void SpriteRenderer::Draw(DrawContext& ctx) {
  if (sprite.empty()) return;
  ctx.DrawSprite(sprite.path, ctx.worldToView() * transform().localToWorldMatrix(), localBounds(),
                 color_, flipX, flipY);
}

}  // namespace engine
