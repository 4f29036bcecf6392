// UI rectangle layout.
#include "engine/graphics/rect_transform.h"

#include "engine/core/game_object.h"

namespace engine {

// Turns anchors, pivot and size delta into a local rectangle and a local position, and remembers
// the position it wrote. On the next pass an x or y difference from that position counts as an
// outside move and is added to anchoredPosition before the new place is computed. Resizing lays
// out again with the stored parent rectangle, while stretching just sets fields that take effect
// at the next layout.
void RectTransform::Layout(const Rect& parent) {
  parentRect_ = parent;
  const Vector3 current = transform().localPosition();
  if (hasPlaced_ && (current.x != placed_.x || current.y != placed_.y)) {
    anchoredPosition += Vector2{current.x - placed_.x, current.y - placed_.y};
  }
  const Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  const Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  const Vector2 size = (hi - lo) + sizeDelta;
  const Vector2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  const Vector2 at = reference + anchoredPosition;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const Vector3 place{at.x, at.y, current.z};
  if (!(place == current)) transform().localPosition(place);
  placed_ = place;
  hasPlaced_ = true;
}

void RectTransform::LayoutAsRoot() {
  rect_ = {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
  parentRect_ = {};
  // Without this, a later Layout would take moves made in the meantime for an anchoredPosition
  // shift.
  hasPlaced_ = false;
}

void RectTransform::SetSize(Vector2 size) {
  const Vector2 span{(anchorMax.x - anchorMin.x) * parentRect_.width,
                     (anchorMax.y - anchorMin.y) * parentRect_.height};
  // With anchors 0..1 in a parent 400 wide, a size of 300 gives a sizeDelta of -100; Layout adds
  // the 400 back.
  sizeDelta = size - span;
  Layout(parentRect_);
}

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

}  // namespace engine
