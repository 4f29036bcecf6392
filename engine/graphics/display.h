// Where frames are drawn: a window on the screen or an offscreen surface. Both hand the same SDL
// renderer interface to the frame renderer, so drawing code never knows which one runs.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/graphics/image_source.h"

namespace engine {

// Pixel format of offscreen frames and of the pictures made for drawing.
inline constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_ARGB8888;

class Display {
 public:
  virtual ~Display() = default;

  virtual SDL_Renderer* renderer() const = 0;
  // The size frames are drawn at, in pixels.
  virtual PixelSize size() const = 0;
  // Shows the frame drawn since the last call.
  virtual void Present() = 0;
  // The frame drawn so far as a new RGBA surface (call before Present); null on failure.
  virtual SDL_Surface* ReadPixels() = 0;
  // The window, or null offscreen.
  virtual SDL_Window* window() const { return nullptr; }

  // Writes the frame drawn so far to a PNG file; false (logged) on failure.
  bool SavePng(const std::string& path);
};

// Draws with SDL's software renderer into a memory surface; needs no display or video driver.
class OffscreenDisplay final : public Display {
 public:
  explicit OffscreenDisplay(PixelSize size);
  ~OffscreenDisplay() override;

  SDL_Renderer* renderer() const override { return renderer_; }
  PixelSize size() const override { return size_; }
  void Present() override;
  SDL_Surface* ReadPixels() override;
  // The surface frames are drawn into.
  SDL_Surface* surface() const { return surface_; }

 private:
  PixelSize size_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// A resizable window with an SDL renderer (accelerated with vsync off when available, software
// otherwise). size() follows the window as the player resizes it.
class WindowDisplay final : public Display {
 public:
  // Opens the window; null with `error` set when SDL's video cannot start.
  static std::unique_ptr<WindowDisplay> Open(const std::string& title, PixelSize size,
                                             std::string* error);
  ~WindowDisplay() override;

  SDL_Renderer* renderer() const override { return renderer_; }
  PixelSize size() const override;
  void Present() override;
  SDL_Surface* ReadPixels() override;
  SDL_Window* window() const override { return window_; }

 private:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer)
      : window_(window), renderer_(renderer) {}
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

}  // namespace engine
