// Axis-aligned rectangle: position of its minimum corner and its size.
#pragma once

#include "engine/core/vector.h"

namespace engine {

// Stores a corner and a size and derives the far edges and the centre on demand, so changing `x`
// or `y` moves the whole rectangle. The tests assume sizes that are not negative: with a negative
// width or height, Contains is false for every point.
struct Rect {
  float x = 0.0f;  // minimum corner
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float xMin, float yMin, float w, float h)
      : x(xMin), y(yMin), width(w), height(h) {}

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 size() const { return {width, height}; }
  // Edges count as inside.
  constexpr bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool Overlaps(const Rect& o) const {
    // Strict comparisons: rectangles that merely touch do not overlap. With one spanning 0 to 2
    // and the next starting at 2, 2 < 2 fails, although Contains accepts 2 for both.
    return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
