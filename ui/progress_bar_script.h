// ProgressBarScript: the score bar of the level screen. Its fill (a filled image on the same
// object) grows with the score up to the three-star score; the marks for one and two stars sit
// along the bar at their whole-number percentage of the three-star score, the third at its end.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/image.h"
#include "level/level_listener.h"

namespace prismdrop {

// The bar last enabled is the level engine's listener for the score.
class ProgressBarScript : public engine::Component, public LevelListener {
 public:
  static inline engine::Handle<ProgressBarScript> Instance;  // the bar last enabled

  engine::Handle<engine::Image> slider;    // the fill, taken from this object when enabled
  float maxWidth = 1.0f;                   // the full fill
  std::array<engine::ObjectRef, 3> stars;  // marks for 1, 2, 3 stars; first child: lit

  // Fill = x * maxWidth, never above maxWidth.
  void UpdateDisplay(float x);
  void InitBar();
  void ResetBar() { UpdateDisplay(0.0f); }
  void AddValue(float x);
  // A full bar is emptied and answers true.
  bool IsFull();
  // Places the one- and two-star marks and unlights all three.
  void PrepareStars();
  float fill() const;

  // --- Level listener: every score change fills the bar by the score's share of the three-star
  // score; a level file's "STARS" line re-places the marks for the new thresholds ---
  void UpdateScoreBar(float fraction) override { UpdateDisplay(fraction); }
  void InitScoreBar() override { InitBar(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace prismdrop
