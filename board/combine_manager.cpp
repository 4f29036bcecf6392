// The level engine's binding of the combination search.
#include "board/combine_manager.h"

#include <cmath>

#include "engine/core/check.h"
#include "engine/core/random.h"

namespace prismdrop {

// Feeds the combination search from the live level. A drag with equal x and y parts counts as
// vertical, as does a missing dragged piece.
bool LevelCombineView::DragIsHorizontal() const {
  const Item* dragged = lm_.lastDraggedItem().get();
  if (!dragged) return false;
  return std::abs(dragged->moveDirection.x) > std::abs(dragged->moveDirection.y);
}

int LevelCombineView::Range(int min, int max) const {
  return engine::Random::Range(min, max);
}

void LevelCombineView::MarkNextType(const Piece& piece, ItemsTypes type) const {
  if (Item* item = piece.get()) item->NextType(type);
}

std::vector<std::vector<ItemRef>> CombineManager::GetCombine() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm, {});
  // A local view is enough because the search drops its pointer to it before returning.
  LevelCombineView view(*lm);
  return GetCombine(view);
}

}  // namespace prismdrop
