// The layout check of a shown panel or screen, from the laid-out rectangles and the texts'
// measured extents (not from pixels): every text fits its box, no two buttons overlap and every
// button lies inside the screen. prismdrop-panels runs it on every picture it draws (--check).
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/image_source.h"

namespace prismdrop {

namespace ui {

// One fault found: the object's path under the checked root and what is wrong.
struct LayoutFault {
  std::string path;
  std::string what;
};

// Checks the active objects under `root` as laid out for a screen of `screen` pixels. A text
// may overflow its box by `slack` pixels (the rasteriser's rounding).
std::vector<LayoutFault> CheckLayout(engine::GameObject& root, engine::PixelSize screen,
                                     float slack = 2.0f);

}  // namespace ui

}  // namespace prismdrop
