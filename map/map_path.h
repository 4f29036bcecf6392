// The path the player's character walks on the map: an ordered list of waypoint objects, walked
// straight from point to point or along a smooth curve through them. PathMap is the same data
// used only to show a path while editing the map; the character follows MapScripts.Scripts.Path.
#pragma once

#include <array>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"

namespace prismdrop {

namespace MapScripts::Scripts {

class Path : public engine::Component {
 public:
  std::vector<engine::ObjectRef> Waypoints;  // at least 2, in walking order
  bool IsCurved = false;                     // follow a curve through the points
  engine::Color GizmosColor = engine::Color::white();
  float GizmosRadius = 10.0f;

  // The four control points of the curve piece at `baseInd`: baseInd - d, baseInd, baseInd + d,
  // baseInd + 2d with d = 1 forward and -1 backward, each clamped to the waypoint range.
  std::array<int, 4> GetSplinePointIndexes(int baseInd, bool isForwardDirection) const;
  // Length of the closed polygon through every waypoint (the last joined back to the first).
  float GetLength() const;
  // Distance from waypoint `startInd` to the next one (after the last comes the first).
  float GetLength(int startInd) const;

  int count() const { return static_cast<int>(Waypoints.size()); }
  // Index of `waypoint` in Waypoints, -1 when it is not one of them.
  int IndexOf(const engine::GameObject* waypoint) const;
  // World position of waypoint `index` (x, y); the origin for a missing waypoint.
  engine::Vector2 PointAt(int index) const;
};

}  // namespace MapScripts::Scripts

class PathMap : public MapScripts::Scripts::Path {};

}  // namespace prismdrop
