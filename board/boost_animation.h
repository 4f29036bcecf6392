// BoostAnimation: the on-board effect of the bomb and colour-change boosts. The level engine's
// touch handling creates the effect object on the touched piece and hands it the cell; the
// effect's animation calls ShowEffect (the visual burst) and, at its end, OnFinished with the
// boost, which applies the boost and hands the board back to the level engine.
#pragma once

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "level/level_manager.h"

namespace prismdrop {

class BoostAnimation : public engine::Component {
 public:
  SquareRef square;  // the cell the boost was used on

  void ShowEffect();
  // Animation hook; `boostType` is the BoostType value (4 bomb, 7 colour change).
  void OnFinished(int boostType);

  // The boost's effect on the board: the bomb destroys the cell's piece (no score popup, no
  // flash); the colour change gives new colours to the plain pieces of the 3x3 block. Then the
  // board resolves. Used directly when no effect object could be made.
  static void Apply(BoostType boost, Square* cell);
};

}  // namespace prismdrop
