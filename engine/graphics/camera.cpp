// Orthographic camera maths.
#include "engine/graphics/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"

namespace engine {
namespace {
// Enabled cameras in the order they were enabled; main() and drawing() rely on that order for
// their fallback and ties. The list is created on first use.
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

PixelSize ScreenSize() {
  return {Screen::width(), Screen::height()};
}

void Camera::OnEnable() {
  Enabled().push_back(this);
}
void Camera::OnDisable() {
  std::erase(Enabled(), this);
}

const std::vector<Camera*>& Camera::allCameras() {
  return Enabled();
}

Camera* Camera::main() {
  for (Camera* c : Enabled()) {
    if (c->CompareTag("MainCamera")) return c;
  }
  return Enabled().empty() ? nullptr : Enabled().front();
}

Camera* Camera::drawing() {
  Camera* best = main();
  for (Camera* c : Enabled()) {
    // Strictly greater, so main() keeps a tie for the top depth. If main has depth 0 and two
    // others have 2, the one enabled first draws.
    if (best == nullptr || c->depth > best->depth) best = c;
  }
  return best;
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Affine2D Camera::worldToViewMatrix(PixelSize surface) const {
  // Keeps the division below finite when the size is zero or negative.
  const float size = std::max(orthographicSize, 1e-4f);
  const float pixelsPerUnit = static_cast<float>(surface.height) / (2.0f * size);
  const Vector3 eye = transform().position();
  const Affine2D toView = Affine2D::TRS({surface.width * 0.5f, surface.height * 0.5f}, 0,
                                        {pixelsPerUnit, pixelsPerUnit});
  const Affine2D unrotate = Affine2D::TRS({0, 0}, -transform().rotation(), {1, 1});
  const Affine2D recentre = Affine2D::TRS({-eye.x, -eye.y}, 0, {1, 1});
  // Applied right to left: move the eye to the origin, undo the camera's rotation, then scale and
  // shift to the surface centre. On 540x960 with size 5 a unit is 960 / 10 = 96 pixels, so with
  // the eye at the origin (2, 1) lands on (462, 576).
  return toView * unrotate * recentre;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const PixelSize s = ScreenSize();
  const Vector2 view = worldToViewMatrix(s).TransformPoint(world.xy());
  // Flips y from view to screen convention: 576 on a 960-pixel-high screen becomes 384.
  return {view.x, static_cast<float>(s.height) - view.y, world.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const PixelSize s = ScreenSize();
  // Undoes the y flip first, because the inverse matrix expects view pixels.
  const Vector2 view{screen.x, static_cast<float>(s.height) - screen.y};
  const Vector2 world = worldToViewMatrix(s).Inverse().TransformPoint(view);
  return {world.x, world.y, transform().position().z + screen.z};
}

Rect Camera::visibleWorldRect() const {
  const Vector3 eye = transform().position();
  const float h = 2.0f * orthographicSize;
  // At 1080x1920 and size 5 the rectangle is 10 high and 10 * 0.5625 = 5.625 wide.
  const float w = h * aspect();
  return {eye.x - w * 0.5f, eye.y - h * 0.5f, w, h};
}

}  // namespace engine
