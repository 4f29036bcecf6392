// UI elements: Graphic helpers, Image and Text drawing.
#include "engine/graphics/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"

namespace engine {

// Turns the fields of UI images and texts into draws recorded on a DrawContext. Both take their
// rectangle from the RectTransform, so layout has to run before DrawUI, and both draw nothing
// without one. An image trims its rectangle and texture part together to show a partial fill. A
// text gets a picture rendered at its pixel size from the text cache, then places it by alignment
// and snaps it to whole pixels.
RectTransform* Graphic::rectTransform() const {
  return GetComponent<RectTransform>();
}
Canvas* Graphic::canvas() const {
  return GetComponentInParent<Canvas>();
}

// ---- Image ------------------------------------------------------------------------------------

namespace {

// The largest rectangle of the picture's aspect centred in `r`.
Rect FitAspect(const Rect& r, Vector2 picture) {
  // A picture without a usable size leaves the rectangle as it is and avoids a division by zero.
  if (picture.x <= 0 || picture.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  // The tighter axis decides: a 50 x 50 picture in 200 x 100 allows 4 and 2, so it is drawn at 100
  // x 100.
  const float scale = std::min(r.width / picture.x, r.height / picture.y);
  const Vector2 size = picture * scale;
  const Vector2 c = r.center();
  return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

}  // namespace

void Image::DrawUI(DrawContext& ctx, const Affine2D& localToView) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  Rect r = rt->rect();
  // Fitting comes before filling, so the fill fraction applies to the fitted picture and not to
  // the empty margins.
  if (preserveAspect && !sprite.empty()) {
    const PixelSize px = SpriteLibrary::instance().NaturalSize(sprite.path);
    r = FitAspect(r, {static_cast<float>(px.width), static_cast<float>(px.height)});
  }
  UvRect uv;
  if (type == Type::Filled) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      // Rectangle and texture part shrink by the same fraction, or the picture would be squashed.
      // At width 200 and fill 0.25 the cut is 150: origin 0 keeps the left 50 units, any other
      // origin moves x by 150 and starts at u = 0.75.
      const float cut = r.width * (1 - f);
      if (fillOrigin == 0) {
        r.width -= cut;
      } else {
        r.x += cut;
        r.width -= cut;
        uv.u = 1 - f;
      }
      uv.width = f;
    } else {
      // Local y runs upward, so origin 0 keeps r.y and lowers the top edge, while other origins
      // raise the bottom edge by the cut and keep v at 0.
      const float cut = r.height * (1 - f);
      r.height -= cut;
      // Texture rows run downward: the bottom part of the picture starts at 1 - f.
      if (fillOrigin == 0) {
        uv.v = 1 - f;
      } else {
        r.y += cut;
      }
      uv.height = f;
    }
  }
  if (sprite.empty()) {
    ctx.FillRect(localToView, r, drawnColor());
  } else {
    ctx.DrawSprite(sprite.path, localToView, r, drawnColor(), false, false, uv);
  }
}

// ---- Text -------------------------------------------------------------------------------------

namespace {

TextAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return TextAlign::Left;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return TextAlign::Right;
    default:
      return TextAlign::Center;
  }
}

// Packs 0xRRGGBB and leaves alpha out; DrawUI applies alpha when drawing, so fading a text does
// not change its style.
uint32_t RgbOf(Color c) {
  return (uint32_t{Color::ToByte(c.r)} << 16) | (uint32_t{Color::ToByte(c.g)} << 8) | Color::ToByte(c.b);
}

// 1 for upper, 0.5 for middle, 0 for lower alignments.
float VerticalOf(TextAnchor a) {
  // Relies on TextAnchor listing three anchors per row from the top: value 4 is in row 1 and gives
  // 0.5.
  const int row = static_cast<int>(a) / 3;
  return row == 0 ? 1.0f : (row == 1 ? 0.5f : 0.0f);
}

}  // namespace

void Text::DrawUI(DrawContext& ctx, const Affine2D& localToView) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr || text.empty() || fontSize <= 0) return;
  const Color fill = drawnColor();
  if (fill.a <= 0) return;
  // Rasterise at the pixel size the text covers so it stays sharp at any canvas scale.
  const float pixelsPerUnit = std::fabs(localToView.Scale().y);
  // The text height is divided by this scale further down.
  if (pixelsPerUnit <= 1e-4f) return;
  const Rect r = rt->rect();
  TextStyle style;
  style.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
  // A thin outline is kept at one pixel or more instead of rounding away; 0 stands for no outline.
  style.outline = outlineWidth > 0
                      ? std::max(1, static_cast<int>(std::lround(outlineWidth * pixelsPerUnit)))
                      : 0;
  style.wrapWidth =
      wrap ? std::max(1, static_cast<int>(r.width * std::fabs(localToView.Scale().x))) : 0;
  style.align = HorizontalOf(alignment);
  style.fillRgb = RgbOf(fill);
  style.outlineRgb = RgbOf(outlineColor);
  const TextTexture& tex = ctx.texts().Get(text, style);
  if (tex.fill == nullptr) return;
  // The picture's size in local units, placed in the rectangle by the alignment.
  const float w = static_cast<float>(tex.width) / std::fabs(localToView.Scale().x);
  const float h = static_cast<float>(tex.height) / pixelsPerUnit;
  float x = r.x + (r.width - w) * 0.5f;
  if (style.align == TextAlign::Left) x = r.x;
  if (style.align == TextAlign::Right) x = r.xMax() - w;
  const float v = VerticalOf(alignment);
  // In a height of 100, a text 30 high starts 70 up for upper alignment. One taller than the
  // rectangle makes the difference negative, so upper text keeps its top edge and spills out
  // below.
  const float y = r.y + (r.height - h) * v;
  // Snap to whole view pixels so an unrotated text is copied 1:1 without blur.
  Rect placed{x, y, w, h};
  const Vector2 origin = localToView.TransformPoint({placed.x, placed.y});
  const Vector2 snapped{std::round(origin.x), std::round(origin.y)};
  // The rounding happens in view space, but DrawTexture takes local units, so the corner is mapped
  // back. Only the position moves, not the size.
  const Vector2 back = localToView.Inverse().TransformPoint(snapped);
  placed.x = back.x;
  placed.y = back.y;
  const PixelSize size{tex.width, tex.height};
  // The outline goes first so that the fill lies over it, and its alpha is multiplied by the
  // fill's so both fade together.
  if (tex.outline != nullptr && style.outline > 0) {
    ctx.DrawTexture(tex.outline, size, localToView, placed, Color(1, 1, 1, outlineColor.a * fill.a));
  }
  // The tint is white because the colour is already in the picture through the style.
  ctx.DrawTexture(tex.fill, size, localToView, placed, Color(1, 1, 1, fill.a));
}

}  // namespace engine
