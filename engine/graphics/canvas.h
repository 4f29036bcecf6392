// Canvases hold UI elements. A screen-space overlay canvas covers the screen and is drawn over
// the world; its units are screen pixels divided by the scale factor (CanvasScaler). A
// world-space canvas is a rectangle in the world, drawn among the sprites by its sorting layer.
//
// Under an overlay canvas at the scene root an element's world position is its offset from the
// screen centre in pixels, y up.
#pragma once

#include <string>
#include <vector>

#include "engine/core/affine.h"
#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/graphics/image_source.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Overlay canvases draw in increasing sortingOrder; world canvases sort like sprites.
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";

  // Screen pixels per canvas unit of an overlay canvas; 1 for world canvases.
  float scaleFactor() const;
  // Canvas-local -> view pixels (y up, origin bottom-left).
  Affine2D canvasToView(PixelSize surface, const Camera* camera) const;
  // Element local -> view for an element under this canvas.
  Affine2D elementToView(const Transform& element, PixelSize surface, const Camera* camera) const;

  // Lays out this canvas and every UI element below it for a surface of `surface` pixels.
  void Layout(PixelSize surface);
  // Lays out every enabled canvas for the current screen (the renderer does this each frame;
  // code that reads rectangles right after changing anchors may call it).
  static void ForceUpdateCanvases();
  // Enabled canvases not nested in another canvas, in the order they were enabled.
  static std::vector<Canvas*> rootCanvases();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// Scales an overlay canvas with the screen: the canvas keeps `referenceResolution` units on the
// axis chosen by `matchWidthOrHeight` (0: width, 1: height, between: a logarithmic blend).
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{540.0f, 960.0f};
  float matchWidthOrHeight = 0.5f;
  // Used in ConstantPixelSize mode.
  float scaleFactor = 1.0f;

  // Pixels per canvas unit for a screen of `screen` pixels.
  float ScaleFor(PixelSize screen) const;
};

}  // namespace engine
