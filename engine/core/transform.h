// The placement of a game object: local position, rotation about the view axis (degrees,
// counter-clockwise) and scale relative to its parent, the parent/children hierarchy, and the
// cached world matrix.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/affine.h"
#include "engine/core/vector.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *gameObject_; }

  // --- Local placement (relative to the parent) ---
  Vector3 localPosition() const { return localPosition_; }
  void localPosition(Vector3 p);
  float localRotation() const { return localRotation_; }  // degrees about the view axis
  void localRotation(float degrees);
  Vector3 localScale() const { return localScale_; }
  void localScale(Vector3 s);

  // --- World placement ---
  Vector3 position() const;  // world position; z is the sum of local z values
  void position(Vector3 world);
  float rotation() const;  // world rotation in degrees
  void rotation(float degrees);
  Vector2 lossyScale() const;  // world scale (approximate under skew, exact for plain hierarchies)
  // Local -> world for x and y.
  const Affine2D& localToWorldMatrix() const;
  Affine2D worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  void Translate(Vector3 delta) { localPosition(localPosition_ + delta); }

  // --- Hierarchy ---
  Transform* parent() const { return parent_; }
  // Moves this object under `newParent` (nullptr: to the scene root). With `worldPositionStays`
  // the world placement is kept, otherwise the local values are. Refuses (and logs) a parent that
  // is this object or one of its descendants.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // nullptr when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Descendant by relative path ("Image/Star1"), inactive ones included; nullptr when absent.
  // Objects whose destruction is requested are skipped.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;  // true for itself too

  // Bumped whenever this transform's world matrix may have changed; renderers can compare it to
  // skip recomputation.
  uint32_t version() const { return version_; }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  float localRotation_ = 0.0f;
  Vector3 localScale_ = Vector3::one();
  mutable Affine2D world_;
  mutable float worldZ_ = 0.0f;
  mutable bool dirty_ = true;
  uint32_t version_ = 0;
};

}  // namespace engine
