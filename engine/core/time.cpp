// Time: the frame-scoped delta and the reset used by tests.
#include "engine/core/time.h"

namespace engine {

float Time::deltaTime() {
  return inFixedStep_ ? kFixedDeltaTime : delta_;
}

void Time::Reset() {
  time_ = 0.0;
  unscaledTime_ = 0.0;
  fixedTime_ = 0.0;
  delta_ = 0.0f;
  unscaledDelta_ = 0.0f;
  timeScale_ = 1.0f;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace engine
