// Goal records of the running level.
#include "level/target_object.h"

#include "board/item.h"
#include "board/square.h"

namespace prismdrop {

// Makes running goals from stored records and counts board events toward them, with the goal's
// type deciding in SetOff what qualifies. Counts are not capped, so countCollected may pass
// targetCount.
TargetObject TargetObject::FromRecord(const TargetRecord& record) {
  TargetObject t;
  t.type = record.type;
  t.icon = engine::Sprite("sprites/" + record.icon);
  t.color = record.color;
  t.targetCount = record.targetCount;
  t.countCollected = record.countCollected;
  return t;
}

bool TargetObject::SetOff(engine::GameObject* item, int c) {
  switch (type) {
    case Target::SCORE:
      // The score replaces the count instead of being added, and `c` is ignored: at a score of
      // 1200 the count is 1200, however often this runs.
      countCollected = LevelManager::Score;
      return false;
    case Target::COLLECT: {
      const Item* piece = item ? item->GetComponent<Item>() : nullptr;
      if (!piece || piece->color() != color) return false;
      countCollected += c;
      return true;
    }
    case Target::INGREDIENT: {
      const Item* piece = item ? item->GetComponent<Item>() : nullptr;
      // Ingredients match by sprite name, so a piece whose picture differs from the goal's icon
      // does not count.
      if (!piece || !piece->sprRenderer || piece->sprRenderer->sprite.name() != icon.name())
        return false;
      countCollected += c;
      return true;
    }
    case Target::BLOCKS:
      if (!item || !item->GetComponent<Square>()) return false;
      countCollected += c;
      return true;
  }
  return false;
}

}  // namespace prismdrop
