// Size of the drawing surface in pixels, set by the backend (window or offscreen surface).
#pragma once

namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Called by backends when the surface is created or resized.
  static void SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }

 private:
  static inline int width_ = 540;  // the portrait window's default
  static inline int height_ = 960;
};

}  // namespace engine
