// Base of drawn UI elements (images, texts): colour, the tint a button lays over it, and whether
// it catches the pointer.
#pragma once

#include "engine/core/affine.h"
#include "engine/core/colored.h"
#include "engine/core/component.h"

namespace engine {

class Canvas;
class DrawContext;
class RectTransform;

class Graphic : public Component, public Colored {
 public:
  // Whether the pointer hits this element (a hit makes "the pointer is over the UI" true and
  // reaches the button on it or above it).
  bool raycastTarget = true;

  Color color() const override { return color_; }
  void color(Color value) override { color_ = value; }
  // Multiplies the colour when drawn; buttons set it for their pressed and disabled looks.
  Color tint() const { return tint_; }
  void tint(Color value) { tint_ = value; }

  // The element's rectangle component (null when it has none: nothing is drawn or hit).
  RectTransform* rectTransform() const;
  // The canvas this element is drawn by (nearest above it, its own object included).
  Canvas* canvas() const;

  // Draws the element; `localToView` maps its local space to view pixels.
  virtual void DrawUI(DrawContext& ctx, const Affine2D& localToView) = 0;

 protected:
  Color drawnColor() const { return color_ * tint_; }

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
};

}  // namespace engine
