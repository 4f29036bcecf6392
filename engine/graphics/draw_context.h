// What a component needs to draw itself: the texture and text caches and helpers that draw a
// rectangle given in local units through a local-to-view matrix. View space is pixels of the
// drawing surface with the origin at the bottom-left corner and y up, so world and canvas
// matrices compose with it without a reflection. Draws are recorded first and sent to the SDL
// renderer by Flush, so a frame identical to the last one can be skipped (see signature()).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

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

  // Number of draws recorded (statistics for benchmarks and tests).
  int drawCalls() const { return static_cast<int>(commands_.size()); }
  // A hash of everything recorded; equal signatures draw equal frames.
  uint64_t signature() const;
  // Clears the surface to `background` and sends the recorded draws to the renderer. The clear
  // is skipped when the first draw is an opaque picture covering the whole surface.
  void Flush(SDL_Color background);

 private:
  struct Command {
    SDL_Texture* texture;  // null: a filled quad
    SDL_FRect dst;
    SDL_Rect src;
    bool whole;  // src is the whole texture
    double angle;
    int flip;
    SDL_Color color;
    SDL_Vertex quad[4];
  };
  bool CoversSurface(const Command& c) const;
  // The integer rectangle to copy `c` at its picture's own size, when that is all it differs by.
  static bool PixelExact(const Command& c, SDL_Rect* out);
  void DrawRotated(const Command& c);

  std::vector<Command> commands_;
  SDL_Renderer* renderer_;
  PixelSize surface_;
  TextureCache* textures_;
  TextCache* texts_;
  const Camera* camera_;
  Affine2D worldToView_;
};

// SDL colour channels of a colour.
SDL_Color ToSdlColor(Color c);

}  // namespace engine
