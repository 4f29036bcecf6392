// Catmull-Rom evaluation.
#include "map/spline_curve.h"

namespace prismdrop {

// Keeps four control points and evaluates the cubic between the middle two; the outer points only
// set its slopes, (c - a) / 2 at b and (d - b) / 2 at c.
void SplineCurve::ApplyPoints(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3,
                              engine::Vector2 p4) {
  points_ = {p1, p2, p3, p4};
}

engine::Vector2 SplineCurve::GetPoint(float t) const {
  const auto& [a, b, c, d] = points_;
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (b * 2.0f + (c - a) * t + (a * 2.0f - b * 5.0f + c * 4.0f - d) * t2 +
          (b * 3.0f - a - c * 3.0f + d) * t3) *
         0.5f;
}

}  // namespace prismdrop
