// Two small helpers of the level screen: Background picks the picture of the current group of
// levels and keeps it covering the camera's view; KeepUIInScreen moves a popup back inside the
// screen when it sticks out at a side.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/sprite.h"

namespace prismdrop {

class Background : public engine::Component {
 public:
  std::vector<engine::Sprite> pictures;
  int changeBackgoundEveryLevels = 20;

  // The picture index for `level`: levels 1..20 use 0, 21..40 use 1 (with the default), and the
  // levels past the last group keep the last picture.
  int PictureIndex(int level) const;

 protected:
  void OnEnable() override;
  // Follows the camera and grows with its view, so that every screen shape is covered.
  void LateUpdate() override;

 private:
  float templateScale_ = 0.f;  // the scale the template gives; never drawn smaller
};

class KeepUIInScreen : public engine::Component {
 protected:
  void OnEnable() override;
};

}  // namespace prismdrop
