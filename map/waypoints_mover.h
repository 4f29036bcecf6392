// Walks the player's character along the map path from one waypoint to another at a fixed speed,
// straight from point to point or along the path's curve, and calls back once on arrival.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "map/map_path.h"
#include "map/spline_curve.h"

namespace prismdrop {

class WaypointsMover : public engine::Component {
 public:
  engine::Handle<MapScripts::Scripts::Path> Path;
  float Speed = 4.0f;  // world units per second

  // Walks from waypoint `from` to waypoint `to` (both in Path.Waypoints), then calls
  // `finishedAction`. Ignored while a walk is running, and (logged) when either is not a
  // waypoint of the path.
  void Move(engine::GameObject* from, engine::GameObject* to, std::function<void()> finishedAction);
  bool isRunning() const { return _isRunning; }

  // Walk state, readable for tests and tools.
  int _nextInd = 0;
  int _finishInd = 0;
  bool _isForwardDirection = true;
  bool _isRunning = false;
  std::function<void()> _finishedAction;
  SplineCurve _splineCurve;
  float _splineT = 0.0f;
  float _partTime = 0.0f;  // seconds the current curve piece takes

 protected:
  void Update() override;

 private:
  void TakeNextWaypoint();
  void BuildCurvePiece();
  void UpdateCurved(float dt);
  void UpdateStraight(float dt);
  void Place(engine::Vector2 point, bool flat);
};

}  // namespace prismdrop
