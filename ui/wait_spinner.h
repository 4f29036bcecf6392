// WaitSpinner: a small turning ring in the middle of the screen, above every panel, while the
// player has waited for the server longer than kDelaySeconds (PlayerWait); gone as soon as the
// answer is in. A quick answer never shows it.
//
//   WaitSpinner::Install();  // once at start: its object survives scene loads
#pragma once

#include "engine/core/component.h"

namespace prismdrop {

class WaitSpinner : public engine::Component {
 public:
  // How long a wait lasts before the spinner shows, in seconds of unscaled time.
  static constexpr float kDelaySeconds = 0.3f;
  // Its speed, in degrees per second (clockwise).
  static constexpr float kDegreesPerSecond = 360.0f;

  // Creates the spinner's object once (later calls do nothing); it stays hidden until a wait.
  static void Install();
  // Whether the ring is shown now.
  static bool shown();

 protected:
  void Update() override;
};

}  // namespace prismdrop
