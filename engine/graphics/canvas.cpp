// Canvas layout and canvas-to-screen matrices.
#include "engine/graphics/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/rect_transform.h"

namespace engine {
namespace {

// Keeps the list of enabled canvases and turns a surface size into UI rectangles and matrices.
// Layout sizes the canvas's own RectTransform first, then LayoutChildren walks down the hierarchy,
// handing each element its parent's finished rectangle. ForceUpdateCanvases starts this from the
// root canvases only, since the walk reaches nested ones as ordinary elements. canvasToView and
// elementToView then map local positions to pixels, scaling by the same CanvasScaler value that
// Layout uses.
std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// Lays out the UI elements below `obj` (inactive ones are skipped: they are laid out when shown).
void LayoutChildren(GameObject& obj, const Rect& parentRect) {
  for (Transform* child : obj.transform().children()) {
    GameObject& c = child->gameObject();
    if (!c.activeSelf()) continue;
    if (auto* rt = c.GetComponent<RectTransform>()) {
      rt->Layout(parentRect);
      LayoutChildren(c, rt->rect());
    } else {
      // An object without a RectTransform breaks the chain: its children are laid out against a
      // default rectangle, not the grandparent's.
      LayoutChildren(c, Rect{});
    }
  }
}

}  // namespace

float CanvasScaler::ScaleFor(PixelSize screen) const {
  // The floor keeps the result above zero, because Layout divides the surface size by it.
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Blending logarithms makes opposite changes cancel: 1080 x 480 against 540 x 960 gives 1 and
  // -1, so a match of 0.5 yields 2^0 = 1, where a plain average of 2 and 0.5 would give 1.25.
  const float byWidth = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
  const float byHeight = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

void Canvas::Awake() {
  if (GetComponent<RectTransform>() == nullptr) AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  Enabled().push_back(this);
}
void Canvas::OnDisable() {
  std::erase(Enabled(), this);
}

std::vector<Canvas*> Canvas::rootCanvases() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Enabled()) {
    const GameObject* parent = c->gameObject().parent();
    // The search starts at the parent so that a canvas cannot find itself.
    if (parent == nullptr || parent->GetComponentInParent<Canvas>() == nullptr) roots.push_back(c);
  }
  return roots;
}

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1.0f;
  const auto* scaler = GetComponent<CanvasScaler>();
  return scaler ? scaler->ScaleFor(ScreenSize()) : 1.0f;
}

Affine2D Canvas::canvasToView(PixelSize surface, const Camera* camera) const {
  if (renderMode == RenderMode::WorldSpace) {
    const Affine2D world = transform().localToWorldMatrix();
    return camera ? camera->worldToViewMatrix(surface) * world : world;
  }
  const auto* scaler = GetComponent<CanvasScaler>();
  const float s = scaler ? scaler->ScaleFor(surface) : 1.0f;
  // Puts the canvas origin at the middle of the surface: with 1080 x 1920 pixels and s = 2, local
  // (270, 480) lands on (1080, 1920), the top-right corner.
  return Affine2D::TRS({surface.width * 0.5f, surface.height * 0.5f}, 0, {s, s});
}

Affine2D Canvas::elementToView(const Transform& element, PixelSize surface,
                               const Camera* camera) const {
  if (renderMode == RenderMode::WorldSpace) {
    const Affine2D world = element.localToWorldMatrix();
    return camera ? camera->worldToViewMatrix(surface) * world : world;
  }
  // Taking the canvas's own world matrix out keeps the scale that Layout stored in its transform
  // from being applied twice; canvasToView supplies it.
  const Affine2D relative = transform().worldToLocalMatrix() * element.localToWorldMatrix();
  return canvasToView(surface, camera) * relative;
}

void Canvas::Layout(PixelSize surface) {
  auto* rt = GetComponent<RectTransform>();
  if (rt == nullptr) rt = AddComponent<RectTransform>();
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    // An overlay canvas is driven by the screen: centred, unrotated, scaled to pixels.
    const auto* scaler = GetComponent<CanvasScaler>();
    const float s = scaler ? scaler->ScaleFor(surface) : 1.0f;
    Transform& t = transform();
    // Only a root canvas has its transform driven. The z position is kept, and each setter runs
    // only when its value differs.
    if (t.parent() == nullptr) {
      const Vector3 placed{0, 0, t.localPosition().z};
      if (!(t.localPosition() == placed)) t.localPosition(placed);
      if (t.localRotation() != 0) t.localRotation(0);
      if (!(t.localScale() == Vector3{s, s, 1})) t.localScale({s, s, 1});
    }
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {};
    // In canvas units: 1080 x 1920 pixels at s = 2 give 540 x 960.
    rt->sizeDelta = {static_cast<float>(surface.width) / s, static_cast<float>(surface.height) / s};
    rt->Layout(Rect{});
  } else if (transform().parent() == nullptr ||
             transform().parent()->gameObject().GetComponent<RectTransform>() == nullptr) {
    // Under a parent with a RectTransform this is skipped, and the rectangle already held is used
    // for the children.
    rt->LayoutAsRoot();
  }
  LayoutChildren(gameObject(), rt->rect());
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : rootCanvases()) c->Layout(ScreenSize());
}

}  // namespace engine
