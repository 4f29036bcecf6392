// The layout check: rectangles in view pixels from each element's canvas, texts measured with
// the style they are drawn with.
#include "ui/layout_check.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rect.h"
#include "engine/graphics/button.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"
#include "engine/graphics/text_rasterizer.h"

namespace prismdrop {

namespace ui {

namespace {

// Where one element ends up on the screen. pixelsPerUnit turns sizes given in canvas units, such
// as a font size, into pixels.
struct Placed {
  std::string path;
  engine::Rect view;  // view pixels, y up
  float pixelsPerUnit = 1.f;
};

// The element's rectangle in view pixels (an axis-aligned box around its corners).
std::optional<Placed> PlaceOf(const engine::GameObject& object, engine::PixelSize screen,
                              const std::string& path) {
  const auto* rect = object.GetComponent<engine::RectTransform>();
  const auto* canvas = object.GetComponentInParent<engine::Canvas>();
  // Without a rectangle or a canvas above it, an element has no place on the screen and is left
  // out of the checks; its children are still visited.
  if (!rect || !canvas) return std::nullopt;
  const engine::Affine2D toView =
      canvas->elementToView(object.transform(), screen, engine::Camera::main());
  const engine::Rect r = rect->rect();
  // Two opposite corners are mapped; taking the smaller coordinate and the absolute difference
  // keeps the size positive if an axis is flipped.
  const engine::Vector2 a = toView.TransformPoint({r.x, r.y});
  const engine::Vector2 b = toView.TransformPoint({r.xMax(), r.y + r.height});
  Placed placed{path,
                engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                             std::fabs(b.y - a.y)),
                std::fabs(toView.Scale().y)};
  return placed;
}

// The text's extent in pixels as the renderer draws it: wrapped at its box's width.
std::optional<std::string> TextOverflow(const engine::Text& text, const Placed& at, float slack) {
  if (text.text.empty() || text.fontSize <= 0) return std::nullopt;
  engine::TextStyle style;
  // Rounded to whole pixels but never below 1: size 20 at 1.5 pixels per unit gives 30.
  style.pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * at.pixelsPerUnit)));
  style.outline =
      text.outlineWidth > 0
          ? std::max(1, static_cast<int>(std::lround(text.outlineWidth * at.pixelsPerUnit)))
          : 0;
  // Zero means no wrapping, so a wrapped text in a very narrow box gets at least 1; a 0 there
  // would turn wrapping off.
  style.wrapWidth = text.wrap ? std::max(1, static_cast<int>(at.view.width)) : 0;
  const auto [w, h] = engine::Graphics::fonts().Measure(text.text, style);
  // Both directions must fit within the slack: with a slack of 2, a box 100 wide takes a text of
  // 102 but not 103.
  if (static_cast<float>(w) <= at.view.width + slack &&
      static_cast<float>(h) <= at.view.height + slack)
    return std::nullopt;
  return "text \"" + text.text + "\" takes " + std::to_string(w) + "x" + std::to_string(h) +
         " px in a box of " + std::to_string(static_cast<int>(at.view.width)) + "x" +
         std::to_string(static_cast<int>(at.view.height));
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  // Touching edges (and the rounding of a pixel) is no overlap.
  constexpr float kTouch = 1.f;
  // They overlap when they do so by more than a pixel on both axes. A button from 0 to 100 and one
  // starting at 99 pass; starting at 98, they overlap.
  return a.x + kTouch < b.xMax() && b.x + kTouch < a.xMax() && a.y + kTouch < b.y + b.height &&
         b.y + kTouch < a.y + a.height;
}

bool Inside(const engine::Rect& r, engine::PixelSize screen) {
  constexpr float kEdge = 1.f;
  return r.x >= -kEdge && r.y >= -kEdge && r.xMax() <= static_cast<float>(screen.width) + kEdge &&
         r.y + r.height <= static_cast<float>(screen.height) + kEdge;
}

// One walk over the tree, collecting faults and the buttons met so far. A new button is compared
// with the earlier ones, so a pair is checked once and reported under the later path.
struct Walk {
  engine::PixelSize screen;
  float slack;
  std::vector<LayoutFault> faults;
  std::vector<Placed> buttons;

  void Visit(const engine::GameObject& object, const std::string& path, bool underButton) {
    // Ends the walk for the whole branch, since nothing below an inactive object is drawn.
    if (!object.activeInHierarchy()) return;
    const auto placed = PlaceOf(object, screen, path);
    const auto* text = object.GetComponent<engine::Text>();
    if (placed && text && text->enabled()) {
      if (auto fault = TextOverflow(*text, *placed, slack)) faults.push_back({path, *fault});
    }
    const auto* button = object.GetComponent<engine::Button>();
    // A button inside another one lies on top of it and would count as an overlap, so it is left
    // out; its texts are still checked.
    const bool isButton = placed && button && button->enabled() && !underButton;
    if (isButton) {
      if (!Inside(placed->view, screen)) faults.push_back({path, "button outside the screen"});
      for (const Placed& other : buttons) {
        if (Overlap(other.view, placed->view))
          faults.push_back({path, "button overlaps " + other.path});
      }
      // Added after the comparison, or the button would overlap itself.
      buttons.push_back(*placed);
    }
    for (const engine::Transform* child : object.transform().children())
      Visit(child->gameObject(), path + "/" + child->gameObject().name(), underButton || isButton);
  }
};

}  // namespace

std::vector<LayoutFault> CheckLayout(engine::GameObject& root, engine::PixelSize screen,
                                     float slack) {
  // Rectangles are read from the last layout, so it is brought up to date before the walk.
  engine::Canvas::ForceUpdateCanvases();
  Walk walk{screen, slack, {}, {}};
  walk.Visit(root, root.name(), false);
  return walk.faults;
}

}  // namespace ui

}  // namespace prismdrop
