// One piece of a uniform Catmull-Rom spline: four control points, the curve running from the
// second to the third as t goes from 0 to 1.
#pragma once

#include <array>

#include "engine/core/vector.h"

namespace prismdrop {

class SplineCurve {
 public:
  void ApplyPoints(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3, engine::Vector2 p4);
  // 0.5 * (2b + (c - a)t + (2a - 5b + 4c - d)t^2 + (-a + 3b - 3c + d)t^3) for each coordinate.
  engine::Vector2 GetPoint(float t) const;
  const std::array<engine::Vector2, 4>& points() const { return points_; }

 private:
  std::array<engine::Vector2, 4> points_{};
};

}  // namespace prismdrop
