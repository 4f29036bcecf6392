// Tutorial: the picture pager of the information panel "Tutorial". Next and back step through a
// list of pictures; the image shows the current one at its natural size.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/image.h"
#include "engine/graphics/sprite.h"

namespace prismdrop {

class Tutorial : public engine::Component {
 public:
  std::vector<engine::Sprite> sprites;
  engine::Handle<engine::Image> image;
  int i = 0;  // index of the picture shown

  // One picture on or back, stopping at the first and the last.
  void Next();
  void Back();
  // Shows sprites[i] at its natural size (nothing without pictures or image).
  void SetImage();

 protected:
  // Each opening starts again from the first picture.
  void OnEnable() override {
    i = 0;
    SetImage();
  }

 private:
  void Step(int delta);
};

}  // namespace prismdrop
