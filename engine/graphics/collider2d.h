// 2-D colliders (box and circle) and the point-overlap query that finds what a touch is on.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class Collider2D : public Component {
 public:
  // Centre of the shape in the object's local space.
  Vector2 offset;
  bool isTrigger = false;

  // Whether the world point lies inside the shape (edges included).
  virtual bool OverlapPoint(Vector2 world) const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The point in the object's local space, relative to the offset.
  Vector2 ToShape(Vector2 world) const;
};

// A rectangle of `size` (local units) centred on the offset; turns and scales with the object.
class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1.0f, 1.0f};
  bool OverlapPoint(Vector2 world) const override;
};

// A circle of `radius` (local units) around the offset; scaled by the object's larger scale.
class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  bool OverlapPoint(Vector2 world) const override;
};

class Physics2D {
 public:
  // The collider containing `point` nearest the camera (lowest world z); among equals, the one
  // enabled last. Null when none.
  static Collider2D* OverlapPoint(Vector2 point);
  // Every enabled collider containing `point`, nearest the camera first.
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point);
};

}  // namespace engine
