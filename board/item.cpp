// A piece's start: its name, colour choice by the neighbour rule, ingredient choice and the
// time-bonus marker.
#include "board/item.h"

#include "board/square.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace prismdrop {

namespace {
// The result may be null, so callers test it before use.
LevelManager* Engine() {
  return LevelManager::THIS.get();
}
}  // namespace

// A piece with nextType set takes that kind and stands in its cell at once; otherwise GenColor
// starts the drop and a timed level may add a bonus marker.
void Item::Start() {
  gameObject().name("item " + std::to_string(id().index));
  falling = true;
  // Must run before nextType is cleared below, because GenColor reads it to pick the special
  // picture and to skip the drop.
  GenColor(-1, false);
  LevelManager* lm = Engine();
  if (nextType != ItemsTypes::NONE) {
    // A special piece left behind by a destroyed marked piece stands in its cell at once.
    currentType = debugType = nextType;
    nextType = ItemsTypes::NONE;
    if (square) transform().position(RestPosition(*square));
    falling = false;
  } else if (lm && lm->limitType == LIMIT::TIME &&
             engine::Random::Range(0, kTimeBonusChance) == 1) {
    // Added after GenColor, whose prefab step destroys children not named "Sprite" and would take
    // the marker too.
    if (engine::GameObject* marker = engine::Instantiate("Prefabs/5sec", &gameObject())) {
      marker->name("5sec");
      marker->transform().localPosition({0.f, 0.f, 0.f});
      marker->transform().localScale({2.f, 2.f, 2.f});
    }
  }
  const engine::Vector3 scale = transform().localScale();
  xScale = scale.x;
  yScale = scale.y;
}

void Item::SetColor(int col) {
  COLOR = col;
  // The range is tested before the cast, since a negative colour would turn into a huge index.
  if (col >= 0 && col < static_cast<int>(items.size()))
    ShowPicture(items[static_cast<std::size_t>(col)]);
}

void Item::ShowPicture(const engine::Sprite& sprite) {
  if (!sprRenderer) sprRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
  if (sprRenderer) sprRenderer->sprite = sprite;
}

engine::Vector3 Item::RestPosition(const Square& sq) const {
  return sq.Position() + engine::Vector3{0.f, 0.f, -kInFront};
}

// Draws a colour c and shows its plain picture. For stripes, packages and bombs it then returns
// early, leaving COLOR as it was and starting no drop; other pieces take c as their colour and
// fall.
void Item::GenColor(int exceptColor, bool onlyNONEType) {
  LevelManager* lm = Engine();
  Square* cell = square.get();
  ENGINE_FAIL_RETURN(lm);
  if (!cell) return;
  const int colours = lm->ColoursInPlay(static_cast<int>(items.size()));
  const int c = ChooseColour(
      colours, exceptColor, run_search::NeighbourColours(LevelBoardView(*lm), cell->col, cell->row),
      [](int lo, int hi) { return engine::Random::Range(lo, hi); });
  // Recorded for special pieces as well, although they don't take c as their colour.
  lm->lastRandColor = c;
  if (c < static_cast<int>(items.size())) ShowPicture(items[static_cast<std::size_t>(c)]);
  // Gives null for an index outside the list, so a missing special picture leaves the plain one
  // showing.
  const auto at = [](const auto& list, int i) -> decltype(&list[0]) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)]
                                                       : nullptr;
  };
  switch (nextType) {
    case ItemsTypes::VERTICAL_STRIPPED:
      if (auto* s = at(stripedItems, COLOR)) ShowPicture(s->vertical);
      return;
    case ItemsTypes::HORIZONTAL_STRIPPED:
      if (auto* s = at(stripedItems, COLOR)) ShowPicture(s->horizontal);
      return;
    case ItemsTypes::PACKAGE:
      if (auto* s = at(packageItems, COLOR)) ShowPicture(*s);
      return;
    case ItemsTypes::BOMB:
      if (auto* s = at(bombItems, 0)) ShowPicture(*s);
      return;
    default:
      break;
  }
  fallRoutine_ = StartRoutine(FallingCor(square, true));
  // Set before the next two steps: the ingredient step may overwrite it, and the prefab step reads
  // the final value.
  COLOR = c;
  BecomeIngredientIfNeeded(onlyNONEType);
  if (!prefabs.empty()) AttachColourPrefab();
}

namespace {

// The exit of a column is its lowest cell that is not a hole (the bottom row of the ingredient
// goal): below it the column holds only holes. An ingredient made there would leave at once.
bool IsExitCell(const LevelManager& lm, const Square& cell) {
  // Rows grow downward. With maxRows 9, a cell in row 6 is the exit if rows 7 and 8 are holes; in
  // row 8 the loop never runs and the answer is true.
  for (int row = cell.row + 1; row < lm.maxRows; ++row) {
    const Square* below = lm.GetSquare(cell.col, row, false);
    if (below && below->type != SquareTypes::NONE) return false;
  }
  return true;
}

}  // namespace

void Item::BecomeIngredientIfNeeded(bool onlyNONEType) {
  LevelManager* lm = Engine();
  ENGINE_FAIL_RETURN(lm);
  if (onlyNONEType || !square || IsExitCell(*lm, *square)) return;
  for (const TargetObject& goal : lm->targetObject) {
    if (goal.type != Target::INGREDIENT) continue;
    // 1 in Limit; certain when Limit is 1 or less.
    if (lm->Limit > 1 && engine::Random::Range(0, lm->Limit) != 0) continue;
    // With a goal count of 2 and GetIngredientsCount at 2, no further ingredient is made.
    if (goal.Done() || lm->GetIngredientsCount(goal.icon.name()) >= goal.GetCount()) continue;
    COLOR = kIngredientColor;
    currentType = ItemsTypes::INGREDIENT;
    ShowPicture(goal.icon);
    gameObject().name("ingredient_" + std::to_string(COLOR));
  }
}

void Item::AttachColourPrefab() {
  // Returning before the renderer is switched off keeps an ingredient's icon visible.
  if (COLOR < 0 || COLOR >= static_cast<int>(prefabs.size())) return;  // bombs and ingredients
  if (sprRenderer) sprRenderer->enabled(false);
  // Clears visuals left from an earlier colour so that they don't pile up under the new one.
  for (engine::Transform* child : transform().children())
    if (child->gameObject().name() != "Sprite") engine::Destroy(&child->gameObject());
  if (engine::GameObject* visual =
          engine::Instantiate(prefabs[static_cast<std::size_t>(COLOR)], &gameObject()))
    visual->transform().localPosition({0.f, 0.f, 0.f});
}

}  // namespace prismdrop
