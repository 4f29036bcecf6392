// Implemented by drawable components whose colour the Animator may animate (alpha and colour
// curves). Graphics components such as sprites, images and texts derive from it.
#pragma once

#include "engine/core/color.h"

namespace engine {

class Colored {
 public:
  virtual ~Colored() = default;
  virtual Color color() const = 0;
  virtual void color(Color value) = 0;
};

}  // namespace engine
