// AspectCamera: fits the main camera's zoom to the screen's shape. On the map the view is 8 world
// units wide; in a level the whole board with a margin fits the screen. It refits on every map
// display and every level entry, after the level engine has set its fixed camera sizes, and
// whenever the screen's size changes.
#pragma once

#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/rect.h"
#include "engine/core/routine.h"
#include "engine/graphics/sprite.h"

namespace prismdrop {

class LevelManager;

class AspectCamera : public engine::Component {
 public:
  engine::Sprite map;       // the map background, handed over by the wallet; not used here
  engine::Rect topPanel;    // the level screen's top panel; not used here
  engine::Rect fieldRect;   // board extent of the last level fitting: x = left, y = top
  float fieldHeight = 0.f;  // topmost minus lowest piece y, world units
  float fielgWidth = 0.f;   // rightmost minus leftmost piece x, world units
  float fraq = 0.f;         // the larger of the two (fieldHeight on a tie)

  // Map view width in world units.
  static constexpr float kMapWidth = 8.f;
  // Smallest orthographic size of a level view.
  static constexpr float kMinLevelSize = 4.f;

  // Starts one fitting (routine Wait).
  void UpdateAspect();
  // The wallet hands over the map's background picture by its path.
  void SetMapSprite(std::string path) { map = engine::Sprite(std::move(path)); }

  // The orthographic size that shows kMapWidth world units across a screen of the given pixels.
  static float MapSize(float screenWidth, float screenHeight);
  // The orthographic size for a board whose piece centres span `width` x `height` world units.
  static float LevelSize(float width, float height, float screenWidth, float screenHeight);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Routine Wait();
  // Measures the pieces on the board and fits the camera; false when no slot holds a piece.
  bool FitToBoard(const LevelManager& lm);

  engine::SubscriptionId onMapState_ = 0;
  engine::SubscriptionId onEnterGame_ = 0;
  int fittedWidth_ = 0, fittedHeight_ = 0;  // the screen's pixels at the last fitting
};

}  // namespace prismdrop
