// The map's camera controller: one finger drags the map (the map follows the finger exactly),
// the map glides on after the finger lifts and slows down, and the view always stays inside the
// map's bounds. It sits in the map's own objects, so it only acts while the map is shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"
#include "level/level_listener.h"

namespace engine {
class Camera;
class FieldReader;
}  // namespace engine

namespace prismdrop {

// An axis-aligned box given by its centre and size (world units).
struct MapBounds {
  engine::Vector2 center;
  engine::Vector2 size{10.0f, 10.0f};
  engine::Vector2 min() const { return center - size * 0.5f; }
  engine::Vector2 max() const { return center + size * 0.5f; }
};

// The level engine places and switches the map camera when it changes screens (a level listener
// for the camera's whole life: the level engine itself disables and enables it).
class MapCamera : public engine::Component, public LevelListener {
 public:
  engine::Handle<engine::Camera> Camera;  // the orthographic camera that shows the map
  MapBounds Bounds;                       // the area the view must stay inside

  engine::Vector2 _prevPosition;  // finger position at the last frame (screen pixels)
  engine::Vector2 deltaV;         // last finger movement, y up; the glide velocity
  bool touched = false;           // a finger is down

  // Moves the camera to `position` clamped into the bounds, keeping its depth.
  void SetPosition(engine::Vector2 position);
  // `position` moved just enough that the view lies inside the bounds; when the bounds are
  // narrower (or lower) than the view the upper limit wins.
  engine::Vector2 ApplyBounds(engine::Vector2 position) const;
  // Drags the map by one finger step from `previous` to `current` (screen pixels); nothing when
  // the finger is over the user interface.
  void MoveCamera(engine::Vector2 previous, engine::Vector2 current);

  // --- Level listener ---
  void SetMapCameraX(float x) override;
  void EnableMapCamera(bool enable) override { enabled(enable); }

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Glide(float dt);
  // True for the whole of a drag that began over the user interface.
  bool dragOverUi_ = false;
  // The camera that answers the level engine's calls (the last one created).
  static inline engine::Handle<MapCamera> linksOwner_;
};

// Reads "Camera" (a camera's object path) and "Bounds" ({"center": [x, y], "size": [w, h]}).
void ReadMapCameraFields(MapCamera& camera, engine::FieldReader& f);

}  // namespace prismdrop
