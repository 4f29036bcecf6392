// The orthographic camera: which part of the world is on screen, conversions between screen
// pixels and world units, and the colour behind everything.
#pragma once

#include <vector>

#include "engine/core/affine.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/graphics/image_source.h"

namespace engine {

class Camera : public Component {
 public:
  // Half the visible height in world units (5: ten units from the bottom to the top edge).
  float orthographicSize = 5.0f;
  // Fills the surface before anything is drawn.
  Color backgroundColor{0.10f, 0.07f, 0.20f, 1.0f};
  // Several enabled cameras: the one with the highest depth draws the world.
  int depth = 0;

  // The camera on an object tagged "MainCamera" (first enabled), else the first enabled camera;
  // null when there is none.
  static Camera* main();
  // The camera that draws: the highest depth among enabled cameras, main() on a tie.
  static Camera* drawing();
  static const std::vector<Camera*>& allCameras();

  // Width over height of the screen.
  float aspect() const;
  // World -> view pixels (y up, origin bottom-left) for a surface of `surface` pixels.
  Affine2D worldToViewMatrix(PixelSize surface) const;
  // Screen pixels (origin top-left, y down, the Input convention) of a world point; z is kept.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // World point under a screen pixel; z is the camera's z plus the given z.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // The part of the world the screen shows (ignores camera rotation).
  Rect visibleWorldRect() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The screen's size as the backend last set it.
PixelSize ScreenSize();

}  // namespace engine
