// One goal of the running level: the working copy of a stored goal record plus its progress and
// the HUD icon it is bound to.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/graphics/sprite.h"
#include "level/level_types.h"
#include "level/target_list.h"

namespace prismdrop {

class TargetObject {
 public:
  Target type = Target::SCORE;
  engine::Sprite icon;  // the goal's picture; its name identifies an ingredient goal's pieces
  int color = 0;
  int targetCount = 0;
  int countCollected = 0;
  engine::ObjectRef guiObj;  // HUD goal icon, bound at run time

  // A working goal from a stored record; the icon is the sprite "sprites/" + record.icon.
  static TargetObject FromRecord(const TargetRecord& record);

  bool Done() const { return targetCount - countCollected < 1; }
  int GetCount() const { return targetCount - countCollected; }
  TargetObject DeepCopy() const { return *this; }
  // Counts `item` (a destroyed piece or block layer) toward this goal by `c`; true when it
  // counted. A SCORE goal takes the current score and answers false.
  bool SetOff(engine::GameObject* item, int c);
};

}  // namespace prismdrop
