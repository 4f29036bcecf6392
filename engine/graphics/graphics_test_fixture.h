// Test fixture for graphics tests: an offscreen 540 x 960 display attached to the renderer,
// in-memory sprite pictures, and a clean scene, input and clock for every test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/component_registry.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_components.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/ui_input.h"

namespace engine::testing_support {

// An SVG of one plain colour, `w` x `h` pixels.
inline std::string SolidSvg(const std::string& fill, int w = 100, int h = 100) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
}

// RGBA of one pixel of a surface.
struct Rgba {
  int r, g, b, a;
};
// Converting to RGBA32 fixes the byte order as r, g, b, a on every platform. Rows are `pitch`
// bytes apart, which may be more than 4 * width. The bytes are copied out before the converted
// surface is freed; `s` stays the caller's. The coordinates are not checked and must lie inside
// the surface.
inline Rgba PixelAt(SDL_Surface* s, int x, int y) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
  Rgba out{p[0], p[1], p[2], p[3]};
  SDL_FreeSurface(rgba);
  return out;
}
// Compares each channel on its own and ignores alpha. With the default tolerance 247 matches 255
// (difference 8) but 246 does not.
inline bool Near(Rgba c, int r, int g, int b, int tolerance = 8) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
         std::abs(c.b - b) <= tolerance;
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    Input::Reset();
    UiInput::Reset();
    Application::Reset();
    display_ = std::make_unique<OffscreenDisplay>(PixelSize{540, 960});
    Graphics::Attach(display_.get());
    // Tests name these keys as sprite paths. "wide" is the one picture that is not square, 200 x
    // 100, which makes aspect handling visible.
    pictures_ = {{"red", SolidSvg("#ff0000")},
                 {"green", SolidSvg("#00ff00")},
                 {"blue", SolidSvg("#0000ff")},
                 {"white", SolidSvg("#ffffff")},
                 {"wide", SolidSvg("#ffffff", 200, 100)}};
    // The reader captures `this` and looks into `pictures_` on each call, so TearDown must remove
    // it before the fixture goes away. An unknown path gives an empty optional.
    SpriteLibrary::instance().SetReader([this](const std::string& path, std::string* fileName) {
      auto it = pictures_.find(path);
      if (it == pictures_.end()) return std::optional<std::string>();
      *fileName = path + ".svg";
      return std::optional<std::string>(it->second);
    });
  }
  void TearDown() override {
    World::Reset();
    Input::Reset();
    UiInput::Reset();
    // Detaches before the display is destroyed, so the caches are dropped while their renderer
    // still exists.
    Graphics::Attach(nullptr);
    display_.reset();
    SpriteLibrary::instance().SetReader(nullptr);
  }

  // Runs frames of 1/60 s (input, updates, render).
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::RunFrame(1.0f / 60.0f);
  }
  // Reads the display's surface as last drawn, so run a frame or draw the scene first.
  Rgba Pixel(int x, int y) { return PixelAt(display_->surface(), x, y); }

  std::unique_ptr<OffscreenDisplay> display_;
  std::map<std::string, std::string> pictures_;
};

}  // namespace engine::testing_support
