// UI pointer dispatch and hit testing: which UI element is under a screen point, whether the
// pointer is over the UI, and buttons clicked by touches (press and release on the same button).
// Installed into the frame loop (after input) by the first enabled Button, or by Install().
#pragma once

#include <vector>

#include "engine/core/affine.h"
#include "engine/core/vector.h"
#include "engine/graphics/image_source.h"

namespace engine {

class Button;
class Graphic;
class Canvas;

// One UI element as drawn: the element and its local -> view matrix.
struct UiDrawItem {
  Graphic* graphic;
  Affine2D localToView;
};

class UiInput {
 public:
  // Adds the pointer dispatch to the frame loop once; later calls do nothing.
  static void Install();

  // The topmost element with raycastTarget under `screen` (pixels, origin top-left), or null.
  static Graphic* RaycastUI(Vector2 screen);
  // Whether a touch (any finger when `fingerId` < 0) of this frame, or the mouse position, is
  // over a UI element that catches the pointer.
  static bool IsPointerOverUI(int fingerId = -1);
  static bool IsPointerOverUI(Vector2 screen);
  // The interactable button that a hit on `graphic` reaches (its own object or an ancestor).
  static Button* ButtonFor(Graphic* graphic);

  // Feeds this frame's touches to the buttons (the installed frame hook calls it).
  static void Dispatch();
  // Forgets pressed buttons (tests, scene loads).
  static void Reset();
};

// UI elements of the active canvases for a surface, laid out, in drawing order: overlay canvases
// by sortingOrder; each canvas's elements in hierarchy order. World canvases are left out (they
// are drawn among the sprites) unless `includeWorld`.
std::vector<UiDrawItem> CollectUi(PixelSize surface, bool includeWorld);
// Elements of one canvas in hierarchy order.
void CollectCanvas(Canvas& canvas, PixelSize surface, std::vector<UiDrawItem>& out);

}  // namespace engine
