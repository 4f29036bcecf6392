// The offscreen and window displays.
#include "engine/graphics/display.h"

#include <SDL_image.h>

#include "engine/core/log.h"

namespace engine {

bool Display::SavePng(const std::string& path) {
  SDL_Surface* pixels = ReadPixels();
  if (pixels == nullptr) {
    LogError(std::string("Graphics: cannot read the frame: ") + SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(pixels, path.c_str()) == 0;
  if (!ok) LogError("Graphics: cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(pixels);
  return ok;
}

// ---- offscreen ------------------------------------------------------------------------------

OffscreenDisplay::OffscreenDisplay(PixelSize size) : size_(size) {
  // ARGB8888 is the format SDL's blitters have their fastest paths for.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, kSurfaceFormat);
  if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_ == nullptr) {
    LogError(std::string("Graphics: cannot create the offscreen renderer: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

OffscreenDisplay::~OffscreenDisplay() {
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

void OffscreenDisplay::Present() {
  if (renderer_ != nullptr) SDL_RenderPresent(renderer_);
}

SDL_Surface* OffscreenDisplay::ReadPixels() {
  if (surface_ == nullptr) return nullptr;
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
  if (copy == nullptr) return nullptr;
  // The frame is opaque; a PNG with stray transparency would look wrong in viewers.
  SDL_SetSurfaceBlendMode(copy, SDL_BLENDMODE_NONE);
  return copy;
}

// ---- window ---------------------------------------------------------------------------------

std::unique_ptr<WindowDisplay> WindowDisplay::Open(const std::string& title, PixelSize size,
                                                   std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to a video driver that shows nothing; a window nobody can
  // see would run on silently, so that is an error unless the driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver != nullptr ? driver : "";
  if ((name == "offscreen" || name == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    *error =
        "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); run with "
        "--offscreen, or start a display server such as Xvfb and set DISPLAY";
    return nullptr;
  }
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                       size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    *error = std::string("cannot create a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // Which of SDL's renderers draws (opengl, opengles2 as on a phone, software ...): SDL falls
  // back to another when the one asked for with SDL_RENDER_DRIVER cannot start.
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    Log("Graphics: drawing with SDL's ", info.name, " renderer");
  }
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(window, renderer));
}

WindowDisplay::~WindowDisplay() {
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

PixelSize WindowDisplay::size() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

void WindowDisplay::Present() {
  SDL_RenderPresent(renderer_);
}

SDL_Surface* WindowDisplay::ReadPixels() {
  const PixelSize s = size();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                           surface->pitch) != 0) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace engine
