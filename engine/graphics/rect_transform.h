// The rectangle of a UI element, laid out inside its parent's rectangle by anchors (fractions of
// the parent's rectangle), a pivot (fraction of its own), an anchored position and a size delta,
// all in canvas units. Layout writes the object's local position; moving the object by its
// transform (code or animation) shifts the anchored position by the same amount, so both ways
// of placing an element agree.
#pragma once

#include "engine/core/component.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  // Pivot position relative to the anchors' reference point.
  Vector2 anchoredPosition;
  // Size minus the distance between the anchors (with equal anchors: the size itself).
  Vector2 sizeDelta{100.0f, 100.0f};

  // The rectangle in the object's local space (the pivot at the origin), as of the last layout.
  Rect rect() const { return rect_; }
  // Lays out this element in `parent` (the parent element's local rectangle; an empty one at
  // the origin when the parent is no UI element) and places the object.
  void Layout(const Rect& parent);
  // Takes the rectangle from sizeDelta and the pivot alone, leaving the object where it is (the
  // root of a world-space canvas).
  void LayoutAsRoot();
  // Sets the size keeping the anchors (sizeDelta adjusted) and lays out again with the last
  // parent rectangle.
  void SetSize(Vector2 size);
  // Stretches to the parent's rectangle: anchors 0..1, no offsets.
  void StretchToParent();

 private:
  Rect rect_{-50, -50, 100, 100};
  Rect parentRect_;
  Vector3 placed_;  // local position written by the last layout
  bool hasPlaced_ = false;
};

}  // namespace engine
