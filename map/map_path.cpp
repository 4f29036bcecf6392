// Waypoint lookups and lengths of the character's path.
#include "map/map_path.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace prismdrop {

namespace MapScripts::Scripts {

std::array<int, 4> Path::GetSplinePointIndexes(int baseInd, bool isForwardDirection) const {
  const int d = isForwardDirection ? 1 : -1;
  // Kept at 0 for an empty path, since clamp needs an upper bound that is not below the lower one.
  const int last = std::max(count() - 1, 0);
  std::array<int, 4> indexes{};
  // With five waypoints, 0 forward gives 0, 0, 1, 2 and 4 backward gives 4, 4, 3, 2: the end point
  // is repeated.
  for (int i = 0; i < 4; ++i) indexes[i] = std::clamp(baseInd + (i - 1) * d, 0, last);
  return indexes;
}

// Two waypoints 3 units apart give 6, because the way back is counted too.
float Path::GetLength() const {
  float length = 0.0f;
  for (int i = 0; i < count(); ++i) length += GetLength(i);
  return length;
}

float Path::GetLength(int startInd) const {
  if (count() == 0) return 0.0f;
  // The remainder of a negative number is negative in C++, so the count is added: of five, -1
  // becomes 4.
  const int from = ((startInd % count()) + count()) % count();
  return engine::Vector2::Distance(PointAt(from), PointAt((from + 1) % count()));
}

int Path::IndexOf(const engine::GameObject* waypoint) const {
  if (waypoint == nullptr) return -1;
  for (int i = 0; i < count(); ++i) {
    if (Waypoints[i].get() == waypoint) return i;
  }
  return -1;
}

engine::Vector2 Path::PointAt(int index) const {
  if (index < 0 || index >= count() || !Waypoints[index]) return {};
  const engine::Vector3 p = Waypoints[index]->transform().position();
  return {p.x, p.y};
}

}  // namespace MapScripts::Scripts

}  // namespace prismdrop
