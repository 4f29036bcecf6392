// HandTutorial: the hand on the tutorial panel. While the panel is shown it slides from the piece
// the hint says to move, one cell in the move's direction, about one unit per second, and starts
// over again and again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace prismdrop {

class TutorialManager;

class HandTutorial : public engine::Component {
 public:
  engine::Handle<TutorialManager> tutorialManager;

  // Slide speed, world units per second.
  static constexpr float kSpeed = 1.0f;
  // Where the slide starts relative to the piece's centre (the fingertip sits on the piece).
  static constexpr engine::Vector3 kStartOffset{0.5f, -1.0f, 0.f};

  // Starts the slide again from the piece to move.
  void PrepareAnimateHand();

 protected:
  void OnEnable() override { PrepareAnimateHand(); }

 private:
  engine::Routine AnimateHand();
};

}  // namespace prismdrop
