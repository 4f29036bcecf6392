// What a component needs to draw itself: the SDL renderer, the texture and text caches, and
// helpers that draw a rectangle given in local units through a local-to-view matrix. View space
// is pixels of the drawing surface with the origin at the bottom-left corner and y up, so world
// and canvas matrices compose with it without a reflection.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/core/affine.h"
#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/graphics/image_source.h"
#include "engine/graphics/text_cache.h"
#include "engine/graphics/texture_cache.h"

namespace engine {

class Camera;

// Part of a texture to draw, in fractions of its width and height from its top-left corner.
struct UvRect {
  float u = 0, v = 0, width = 1, height = 1;
};

class DrawContext {
 public:
  DrawContext(SDL_Renderer* renderer, PixelSize surface, TextureCache* textures, TextCache* texts,
              const Camera* camera);

  SDL_Renderer* renderer() const { return renderer_; }
  PixelSize surface() const { return surface_; }
  TextureCache& textures() const { return *textures_; }
  TextCache& texts() const { return *texts_; }
  // The camera world objects are drawn through; null when the scene has none.
  const Camera* camera() const { return camera_; }
  // World -> view; identity without a camera.
  const Affine2D& worldToView() const { return worldToView_; }

  // Draws the sprite picture at `path` over `local` (in the units of `localToView`), tinted by
  // `color`. The picture is rasterised at the pixel size it covers.
  void DrawSprite(const std::string& path, const Affine2D& localToView, const Rect& local,
                  Color color, bool flipX = false, bool flipY = false, UvRect uv = {});
  // Draws `texture` (`size` pixels) the same way.
  void DrawTexture(SDL_Texture* texture, PixelSize size, const Affine2D& localToView,
                   const Rect& local, Color color, bool flipX = false, bool flipY = false,
                   UvRect uv = {});
  // Fills `local` with a plain colour (rotated quads included).
  void FillRect(const Affine2D& localToView, const Rect& local, Color color);

  // Pixel size `local` covers through `localToView` (absolute, at least 1 x 1).
  static PixelSize CoveredPixels(const Affine2D& localToView, const Rect& local);

  // Number of draw calls issued (statistics for benchmarks and tests).
  int drawCalls() const { return drawCalls_; }

 private:
  SDL_Renderer* renderer_;
  PixelSize surface_;
  TextureCache* textures_;
  TextCache* texts_;
  const Camera* camera_;
  Affine2D worldToView_;
  int drawCalls_ = 0;
};

// SDL colour channels of a colour.
SDL_Color ToSdlColor(Color c);

}  // namespace engine
