// A UI text in its rectangle: font size in canvas units, colour, alignment, an optional outline
// and line wrapping at the rectangle's width. Drawn with the configured font (FontFile()).
#pragma once

#include <string>

#include "engine/graphics/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 32.0f;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Outline around the letters; width in canvas units, 0 draws none.
  Color outlineColor = Color::black();
  float outlineWidth = 0.0f;
  // Breaks lines at spaces to fit the rectangle's width; off, lines run past it.
  bool wrap = true;

  Text() { raycastTarget = false; }
  void DrawUI(DrawContext& ctx, const Affine2D& localToView) override;
};

}  // namespace engine
