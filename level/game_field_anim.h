// GameFieldAnim: on the board root; the end event of the board's slide-in lets play begin.
#pragma once

#include "engine/core/component.h"

namespace prismdrop {

class GameFieldAnim : public engine::Component {
 public:
  // Called by the "appear" clip's end event: the status becomes Playing.
  void EndAnimGamField();
  // Length of the slide-in, seconds; its end event fires at the end.
  static constexpr float kAppearLength = 1.0f;
};

}  // namespace prismdrop
