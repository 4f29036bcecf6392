// The two ways the game runs: in a window (SDL2: real input, paced to the frame-rate target) or
// offscreen (no display needed: a fixed clock, the same drawing into a memory surface).
#pragma once

#include <string>

#include "engine/graphics/image_source.h"

namespace engine {

struct RunOptions {
  PixelSize size{540, 960};  // window or surface size in pixels (portrait by default)
  std::string title = "Prism Drop";
  int frames = -1;                  // stop after this many frames; -1 runs until quit
  std::string screenshot;           // PNG written after the last frame when not empty
  float fixedDelta = 1.0f / 60.0f;  // offscreen: seconds each frame advances
};

// Opens the window and runs frames until quit (or `frames`). Returns the process exit code:
// 0, or 1 when the window cannot open or the screenshot cannot be written (logged).
int RunWindowed(const RunOptions& options);
// Runs `frames` frames (at least one) offscreen with a fixed clock. Exit code as above.
int RunOffscreen(const RunOptions& options);

}  // namespace engine
