// The goal pictures of two popups: PrePlay (the targets popup shown while a level is prepared)
// and PreFailed (the offer to continue, which ticks the goals already met).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/image.h"
#include "engine/graphics/sprite.h"

namespace prismdrop {

class PrePlay : public engine::Component {
 public:
  engine::ObjectRef ingrObject;         // ingredient-or-collect goal, children "Ingr1", "Ingr2"
  engine::ObjectRef blocksObject;       // blocks goal
  engine::ObjectRef scoreTargetObject;  // score goal
  // Goal pictures: [1], [2] the two ingredients, [c + 2] the collect item c (Item1 .. Item6).
  std::vector<engine::Sprite> ingrediendSprites = {"",
                                                   "sprites/items/ingredient1",
                                                   "sprites/items/ingredient2",
                                                   "sprites/items/Item0",
                                                   "sprites/items/Item1",
                                                   "sprites/items/Item2",
                                                   "sprites/items/Item3",
                                                   "sprites/items/Item4",
                                                   "sprites/items/Item5"};

  // Picks the goal pictures for the level about to be played. Two equal goals are merged into
  // one picture with the summed count (this changes the level engine's goal data).
  void InitTargets();

 protected:
  void OnEnable() override { InitTargets(); }
};

class PreFailed : public engine::Component {
 public:
  std::array<engine::Sprite, 2> buyButtons;  // the buy picture on a moves level, on a timed level
  engine::Handle<engine::Image> buyButton;   // the button's picture
  int FailedCost = 0;                        // the level engine's figure, copied when shown

  // Ticks row 1 (one-star score reached) and row 2 (the level's goal met).
  void SetTargets();

 protected:
  void OnEnable() override;

 private:
  void SetText(const std::string& path, const std::string& words);
};

}  // namespace prismdrop
