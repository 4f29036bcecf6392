// The effects of swapping two special pieces with each other: a colour bomb with any piece, a
// striped piece with a package, and two packages. (Two striped pieces are handled by the swap.)
#include "board/item.h"
#include "board/square.h"
#include "board/swap_rules.h"

namespace prismdrop {

namespace {

// Pieces that both package mixes below pass over: they are neither turned into striped pieces nor
// destroyed by the sweep around the package.
bool IsBombOrIngredient(const Item& p) {
  return p.currentType == ItemsTypes::BOMB || p.currentType == ItemsTypes::INGREDIENT;
}

}  // namespace

// The order of the arguments matters: nothing happens unless item1 is the bomb, and item2 decides
// the effect.
void Item::CheckChocoBomb(Item* item1, Item* item2) {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm);
  if (!item1 || !item2) return;
  if (item1->currentType == ItemsTypes::INGREDIENT || item2->currentType == ItemsTypes::INGREDIENT)
    return;
  if (item1->currentType != ItemsTypes::BOMB) return;
  // The effect may destroy the bomb itself, so a handle is kept and tested again before the final
  // call.
  const ItemRef bomb = item1;
  switch (item2->currentType) {
    case ItemsTypes::NONE:
      item1->DestroyColor(item2->color());
      break;
    case ItemsTypes::VERTICAL_STRIPPED:
    case ItemsTypes::HORIZONTAL_STRIPPED:
      // Both striped kinds lead here, so the direction of item2 is not passed on.
      lm->SetTypeByColor(item2->color(), ItemsTypes::HORIZONTAL_STRIPPED);
      break;
    case ItemsTypes::PACKAGE:
      lm->SetTypeByColor(item2->color(), ItemsTypes::PACKAGE);
      break;
    case ItemsTypes::BOMB:
      // The sweep starts at the column of the piece the check runs on (the dragged piece).
      if (square) lm->DestroyDoubleBomb(square->col);
      break;
    default:
      break;
  }
  if (bomb) bomb->DestroyItem(false, "", false);
}

// Acts only with the striped piece first and the package second; the package's cell is the centre.
void Item::CheckPackageAndStripped(Item* item1, Item* item2) {
  LevelManager* lm = LevelManager::THIS.get();
  if (!lm || !item1 || !item2 || !IsStriped(item1->currentType) ||
      item2->currentType != ItemsTypes::PACKAGE || !item2->square)
    return;
  ItemsTypes next = ItemsTypes::HORIZONTAL_STRIPPED;
  for (const ItemRef& ref : lm->GetItemsAround(*item2->square)) {
    Item* piece = ref.get();
    if (!piece || IsBombOrIngredient(*piece)) continue;
    piece->currentType = next;
    // The direction flips only after a piece is changed: plain, bomb, plain gives horizontal,
    // untouched, vertical.
    next = next == ItemsTypes::HORIZONTAL_STRIPPED ? ItemsTypes::VERTICAL_STRIPPED
                                                   : ItemsTypes::HORIZONTAL_STRIPPED;
  }
  // Comes last, so the surrounding pieces already have their striped types when the package is
  // destroyed.
  item2->DestroyPackage();
}

// Reaches two steps out from item2's cell, through the surroundings of each piece around it;
// item1's position is not used.
void Item::CheckPackageAndPackage(Item* item1, Item* item2) {
  LevelManager* lm = LevelManager::THIS.get();
  if (!lm || !item1 || !item2 || item1->currentType != ItemsTypes::PACKAGE ||
      item2->currentType != ItemsTypes::PACKAGE || !item2->square)
    return;
  const ItemRef first = item1, second = item2;
  // The list is complete before anything is destroyed, because destroying pieces would change the
  // surroundings still to be read. Overlapping surroundings can list a piece more than once.
  std::vector<ItemRef> victims;
  for (const ItemRef& near : lm->GetItemsAround(*item2->square)) {
    if (!near || !near->square) continue;
    for (const ItemRef& ref : lm->GetItemsAround(*near->square)) victims.push_back(ref);
  }
  for (const ItemRef& ref : victims) {
    Item* piece = ref.get();
    if (piece && !IsBombOrIngredient(*piece)) piece->DestroyItem(true, "", false);
  }
  // Either package may have been among the victims, so both handles are tested first.
  if (first) first->DestroyPackage();
  if (second) second->DestroyPackage();
}

}  // namespace prismdrop
