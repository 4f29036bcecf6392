// The character's walk along the map path.
#include "map/waypoints_mover.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace prismdrop {

void WaypointsMover::Move(engine::GameObject* from, engine::GameObject* to,
                          std::function<void()> finishedAction) {
  if (_isRunning) return;
  const int fromInd = Path ? Path->IndexOf(from) : -1;
  const int toInd = Path ? Path->IndexOf(to) : -1;
  if (fromInd < 0 || toInd < 0) {
    engine::LogError("Map: WaypointsMover on \"", name(),
                     "\" can only walk between waypoints of its path");
    return;
  }
  _finishedAction = std::move(finishedAction);
  _nextInd = fromInd;
  _finishInd = toInd;
  _isForwardDirection = _nextInd < _finishInd;
  _splineT = 0.0f;
  Place(Path->PointAt(fromInd), false);
  _isRunning = true;
  TakeNextWaypoint();
}

void WaypointsMover::TakeNextWaypoint() {
  if (_nextInd == _finishInd) {
    _isRunning = false;
    // A curve piece ends where it began its last step; the walk always ends on the waypoint.
    Place(Path->PointAt(_finishInd), Path->IsCurved);
    auto action = std::exchange(_finishedAction, nullptr);
    if (action) action();
    return;
  }
  _nextInd += _isForwardDirection ? 1 : -1;
  if (Path->IsCurved) BuildCurvePiece();
}

void WaypointsMover::BuildCurvePiece() {
  const int n = Path->count();
  const int d = _isForwardDirection ? -1 : 1;
  const int base = (_nextInd + d + n) % n;
  const auto ind = Path->GetSplinePointIndexes(base, _isForwardDirection);
  _splineCurve.ApplyPoints(Path->PointAt(ind[0]), Path->PointAt(ind[1]), Path->PointAt(ind[2]),
                           Path->PointAt(ind[3]));
  const int piece = (_nextInd - (_isForwardDirection ? 1 : 0) + n) % n;
  _partTime = Speed > 0.0f ? Path->GetLength(piece) / Speed : 0.0f;
}

void WaypointsMover::Update() {
  if (!_isRunning) return;
  if (!Path) {  // the path went away mid-walk: stop where we are, without arriving
    _isRunning = false;
    _finishedAction = nullptr;
    return;
  }
  const float dt = engine::Time::deltaTime();
  if (Path->IsCurved) {
    UpdateCurved(dt);
  } else {
    UpdateStraight(dt);
  }
}

void WaypointsMover::UpdateCurved(float dt) {
  // A piece of no length (or a mover without speed) is passed at once.
  _splineT = _partTime > 0.0f ? _splineT + dt / _partTime : 2.0f;
  if (_splineT > 1.0f) {
    _splineT = 0.0f;
    TakeNextWaypoint();
    if (!_isRunning) return;
  }
  Place(_splineCurve.GetPoint(_splineT), true);
}

void WaypointsMover::UpdateStraight(float dt) {
  const engine::Vector3 here = transform().position();
  const engine::Vector2 target = Path->PointAt(_nextInd);
  const engine::Vector2 offset = target - engine::Vector2{here.x, here.y};
  const float step = Speed * dt;
  if (offset.magnitude() <= step) {
    Place(target, false);
    TakeNextWaypoint();
  } else {
    const engine::Vector2 move = offset.normalized() * step;
    transform().position({here.x + move.x, here.y + move.y, here.z});
  }
}

// Puts the character on `point`; `flat` also sets its depth to 0, as the curve does.
void WaypointsMover::Place(engine::Vector2 point, bool flat) {
  const float z = flat ? 0.0f : transform().position().z;
  transform().position({point.x, point.y, z});
}

}  // namespace prismdrop
