// Transform: local and world placement with a cached world matrix, and the hierarchy.
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Keeps local placement as the source of truth and derives world placement on demand. Setters
// store a local value and call MarkDirty, which flags the subtree; the next world read goes
// through localToWorldMatrix, which rebuilds the matrix and depth from the parent chain and clears
// the flag. Setters for world values convert to local ones first. SetParent moves a node between a
// parent's children_ and World's root list, so the links in both directions must change together.
void Transform::localPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::localRotation(float degrees) {
  localRotation_ = degrees;
  MarkDirty();
}

void Transform::localScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

// The version rises on each call, but the walk down happens only when a clean node turns dirty, so
// several setters in a row visit the subtree once.
void Transform::MarkDirty() {
  ++version_;
  if (dirty_) return;  // children were marked when this one was, and nothing recomputed since
  dirty_ = true;
  for (Transform* child : children_) child->MarkDirty();
}

// Const because only the mutable cache changes. Rebuilding a node first brings its ancestors up to
// date, so a clean node never sits below a dirty one; the early return in MarkDirty depends on
// that.
const Affine2D& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Affine2D local = Affine2D::TRS(localPosition_.xy(), localRotation_, localScale_.xy());
    if (parent_) {
      // This call also refreshes the parent's worldZ_, so it must come before the next line reads
      // it.
      world_ = parent_->localToWorldMatrix() * local;
      worldZ_ = parent_->worldZ_ + localPosition_.z;
    } else {
      world_ = local;
      worldZ_ = localPosition_.z;
    }
    dirty_ = false;
  }
  return world_;
}

Vector3 Transform::position() const {
  const Affine2D& m = localToWorldMatrix();
  return {m.tx, m.ty, worldZ_};
}

void Transform::position(Vector3 world) {
  if (!parent_) {
    localPosition(world);
    return;
  }
  Vector2 local = parent_->localToWorldMatrix().Inverse().TransformPoint(world.xy());
  parent_->localToWorldMatrix();  // refreshes the parent's depth
  localPosition({local.x, local.y, world.z - parent_->worldZ_});
}

// Angles are summed without wrapping: 350 under a parent at 20 gives 370.
float Transform::rotation() const {
  return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void Transform::rotation(float degrees) {
  localRotation(parent_ ? degrees - parent_->rotation() : degrees);
}

// Multiplies the scales up the chain per axis and leaves rotation out.
Vector2 Transform::lossyScale() const {
  Vector2 s = localScale_.xy();
  if (parent_) {
    Vector2 p = parent_->lossyScale();
    s = {s.x * p.x, s.y * p.y};
  }
  return s;
}

// The matrix call comes first because it also refreshes worldZ_. Depth is only added, never scaled
// or rotated.
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector2 p = localToWorldMatrix().TransformPoint(local.xy());
  return {p.x, p.y, worldZ_ + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector2 p = localToWorldMatrix().Inverse().TransformPoint(world.xy());
  return {p.x, p.y, world.z - worldZ_};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    LogError("Transform: \"", gameObject_->name(), "\" cannot become a child of \"",
             newParent->gameObject_->name(), "\" (that is itself or below it)");
    return;
  }
  // The world values are read while the old parent is still linked, since all three are computed
  // through parent_.
  Vector3 worldPos = position();
  float worldRot = rotation();
  Vector2 worldScale = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
  } else {
    World::AddRoot(gameObject_);
  }
  dirty_ = false;  // force the flag flip so children are marked too
  MarkDirty();
  if (worldPositionStays) {
    rotation(worldRot);
    if (newParent) {
      Vector2 ps = newParent->lossyScale();
      // Divides out the new parent's scale: a world scale of 2 under a parent of 4 becomes 0.5.
      // Under a parent scale of 0 no value could restore it, so the world scale is stored as it is
      // and the division avoided.
      localScale_.x = ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x;
      localScale_.y = ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y;
    } else {
      localScale_.x = worldScale.x;
      localScale_.y = worldScale.y;
    }
    MarkDirty();
    position(worldPos);
  }
  World::RefreshActivity(*gameObject_);
}

// Leaves the node in neither list, so the caller must attach it somewhere next, as SetParent does.
void Transform::DetachFromParent() {
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else {
    World::RemoveRoot(gameObject_);
  }
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = World::roots();
    auto it = std::find(roots.begin(), roots.end(), gameObject_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  const auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order is creation order
  auto& list = parent_->children_;
  std::erase(list, this);
  // Clamped after the removal, so the index counts the other siblings: with three children the
  // last place is 2, and the 3 passed by SetAsLastSibling becomes 2.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(parent_ ? parent_->childCount() : 0);
}

// Walks one name per level and takes the first match in child order, without going back to try a
// later sibling of the same name. Empty parts are skipped, so "A//B/" works like "A/B".
Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (child->gameObject_->name() == part && !child->gameObject_->isDestroyRequested()) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

}  // namespace engine
