// LIFESAddCounter: the life-restore timer on its text label. It counts the wallet's restore
// countdown down every frame in game time, gives one life when it runs out, catches up after the
// game was away (from the stored exit time, on the wall clock: every whole period of the absence
// gives a life, up to the cap, and the rest of it is carried into the countdown), and shows the
// time left
// ("16:00", "01:02:05" with hours configured, "   Full" with full lives).
//
// The countdown is process-wide, so with several restore labels only one of them drives it (the
// one that drove it in the last frame, else the first to run); the others only show it, and one
// taking over continues the countdown without a catch-up. Otherwise each label would subtract
// the frame time and count the same absence again.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/text.h"

namespace prismdrop {

class LIFESAddCounter : public engine::Component {
 public:
  engine::Handle<engine::Text> text;    // the label on this object, found at start
  float TotalTimeForRestLife = 900.0f;  // restore period in seconds; computed at start
  bool startTimer = false;              // the countdown runs in this component

  // The catch-up after an absence; true when the countdown should go on running.
  bool CheckPassedTime();
  // Advances the countdown by `tick` seconds; at most one life per call.
  void TimeCount(float tick);
  void ResetTimer();

  // The label text for `seconds` left: "{0:00}:{1:00}" (minutes not wrapped at 60), or with
  // `withHours` "{0:00}:{1:00}:{2:00}".
  static std::string FormatTimeLeft(float seconds, bool withHours);

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  struct AbsenceCatchUp {
    int lives;         // lives the absence earned (INT_MAX: as many as are missing)
    double countdown;  // seconds left of the countdown after them
  };
  // What an absence of `elapsed` seconds earned from the current countdown on.
  AbsenceCatchUp CatchUpOn(double elapsed) const;
  // Whether another label drove the countdown in this frame or the one before.
  bool CountdownRunsElsewhere() const;

  static inline engine::Handle<LIFESAddCounter> driver_;
  static inline uint64_t drivenFrame_ = 0;
};

}  // namespace prismdrop
