// The drawing side of the engine as one process-wide service: the display frames go to, the
// texture and text caches for its renderer, and the render hook of the frame loop, which draws
// the scene (world renderers by sorting layer, order and hierarchy; then overlay canvases).
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/display.h"
#include "engine/graphics/text_cache.h"
#include "engine/graphics/text_rasterizer.h"
#include "engine/graphics/texture_cache.h"

namespace engine {

struct FrameStats {
  int worldRenderers = 0;  // renderers and world canvases drawn
  int uiElements = 0;      // overlay UI elements drawn
  int drawCalls = 0;
  bool skipped = false;  // identical to the frame shown, not drawn again
};

class Graphics {
 public:
  // Makes `display` the drawing target (not owned; null detaches): creates the caches for its
  // renderer, sets the Screen size and adds the render hook to the frame loop (once).
  static void Attach(Display* display);
  static Display* display();

  // Draws the scene into the display without showing it. Does nothing without a display.
  static void DrawScene();
  // The render hook: draws and shows the frame. On a window a frame identical to the one shown
  // is neither drawn nor shown again, so a still screen costs next to nothing.
  static void RenderFrame();
  // Makes the next RenderFrame draw even if nothing changed (the window was uncovered).
  static void Invalidate();
  // Draws the scene as it is now and writes it to a PNG file; false (logged) on failure.
  static bool SaveScreenshot(const std::string& path);

  static TextureCache* textures();
  static TextCache* texts();
  static FontLibrary& fonts();
  static const FrameStats& lastFrame();
};

}  // namespace engine
