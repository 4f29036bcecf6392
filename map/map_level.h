// One level button on the map: its number, lock and stars, the point of the path where the
// character stands for it, and its reaction to the pointer (a little bigger under the finger,
// a little smaller while pressed; a tap announces the level through LevelsMap).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"
#include "map/map_types.h"

namespace prismdrop {

class MapLevel : public engine::Component {
 public:
  int Number = 1;  // the level number, 1 upwards
  bool IsLocked = false;
  int StarsCount = 0;
  std::string SceneName;        // when not empty, reaching the level loads this scene
  engine::ObjectRef Lock;       // the lock picture
  engine::ObjectRef PathPivot;  // where the character stands for this level
  engine::ObjectRef StarsHoster, Star1, Star2, Star3;  // separate stars
  engine::ObjectRef SolidStarsHoster, SolidStars0, SolidStars1, SolidStars2, SolidStars3;
  float OverScale = 1.05f;   // under the pointer
  float ClickScale = 0.95f;  // while pressed

  // Stores the stars and the lock and shows them.
  void UpdateState(int starsCount, bool isLocked);
  // Star1..Star3 for 1..3 stars; exactly one of SolidStars0..SolidStars3.
  void UpdateStars(int starsCount);
  // Shows the holder of the given kind of stars and hides the other.
  void UpdateStarsType(prismdrop::StarsType starsType);
  // Scale = rest scale x value; ResetScale returns to the rest scale.
  void Scale(float value);
  void ResetScale();
  engine::Vector3 restScale() const { return restScale_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool HitTest(engine::Vector2 screen) const;
  void ForgetPointer();

  engine::Vector3 restScale_ = engine::Vector3::one();
  bool restScaleKnown_ = false;
  bool scaled_ = false;
  bool over_ = false;     // the pointer is on the button
  bool pressed_ = false;  // pressed on the button and not yet released
  engine::Vector2 pressPosition_;
};

}  // namespace prismdrop
