// Building a level's board: the preparation before the pre-play popup, the cells with their block
// and obstacle layers in a chequer of two backgrounds, the border, and the slide-in.
#include <cmath>

#include "board/item.h"
#include "board/square.h"
#include "engine/core/animator.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/board_outline.h"
#include "level/game_field_anim.h"
#include "level/level_manager.h"

namespace {

// Scene links may be unset. Skipping those here lets PrepareGame hide a whole list of them without
// testing each one.
void SetActiveIfPresent(const engine::ObjectRef& obj, bool active) {
  if (obj) obj->SetActive(active);
}

// The picture may sit on the prefab's root or on a child. The result is null when there is none,
// so callers test it before use.
engine::SpriteRenderer* RendererOf(engine::GameObject& obj) {
  return obj.GetComponentInChildren<engine::SpriteRenderer>(true);
}

}  // namespace

// --- Preparation ---

void LevelManager::PrepareGame() {
  ActivatedBoost(BoostType::None);  // --- Moves and flow: nothing armed, nothing spent ---
  Score = 0;
  moveID = 0;
  stars = 0;
  for (const auto* obj :
       {&blocksObject, &ingrObject, &scoreTargetObject, &star1Anim, &star2Anim, &star3Anim})
    SetActiveIfPresent(*obj, false);
  ResetGoalSlots(*this);
  // Drops the block goal of the previous level; the new one is counted further down, once
  // LoadLevel has run.
  TargetBlocks(0);
  // This also destroys the cells still under GameField and empties squaresArray, so it has to come
  // before the new board is set up.
  EnableMap(false);
  // The field is made once and reused by later levels. It starts inactive, so a half-built board
  // does not show before InitLevel turns it on.
  if (!GameField) {
    engine::GameObject* field = engine::GameObject::Create("GameField");
    field->SetActive(false);
    GameField = field;
  }
  // A reused field still stands where its last slide-in ended, so it returns to the origin before
  // firstSquarePosition is taken from it.
  GameField->transform().position({0.f, 0.f, 0.f});
  const engine::Vector3 origin = GameField->transform().position();
  firstSquarePosition = {origin.x, origin.y};
  AllocateSquares();
  LoadLevel();
  TargetBlocks(CountTargetBlocks(levelSquaresFile));
  if (engine::GameObject* prePlay = engine::GameObject::Find("Canvas/PrePlay"))
    prePlay->SetActive(true);
  OnEnterGame.Invoke();
}

// Runs when the status becomes WaitForPopup. The border is planned from the squares that
// GenerateLevel stores, so the cells must exist first.
void LevelManager::InitLevel() {
  if (!GameField) return;
  GenerateLevel();
  GenerateOutline();
  ReGenLevel();
  // The countdown of timed levels is started by the level flow.
  GameField->SetActive(true);
  // AnimateField plays the clip itself only on a field that is already active. A newly created
  // field is still off at that point, so the slide-in has to be started here, after activation.
  if (auto* animator = GameField->GetComponent<engine::Animator>())
    if (animator->controller().FindState("appear")) animator->Play("appear");
}

// --- Cells ---

void LevelManager::GenerateLevel() {
  bool chessColor = false;
  for (int row = 0; row < maxRows; ++row) {
    // An even row flips the colour an even number of times and ends where it began, so without
    // this extra flip the columns would become stripes. With 8 columns row 0 starts true and row 1
    // false; with 9 columns row 0 starts false and the odd count alone makes row 1 start true.
    if (maxCols % 2 == 0) chessColor = !chessColor;
    for (int col = 0; col < maxCols; ++col) {
      CreateSquare(col, row, chessColor);
      chessColor = !chessColor;
    }
  }
  // The resting place grows with the board: 9 by 9 gives x = -3.27 and y = 3.27.
  AnimateField({-static_cast<float>(maxCols) / 2.75f, static_cast<float>(maxRows) / 2.75f, -10.f});
}

void LevelManager::CreateSquare(int col, int row, bool chessColor) {
  if (!GameField) return;
  // Row by row: on a board 9 wide, column 2 of row 1 has index 11. A cell beyond the allocated
  // array is not created.
  const auto index = static_cast<std::size_t>(row * maxCols + col);
  if (index >= squaresArray.size()) return;
  engine::GameObject* obj = engine::Instantiate(squarePrefab, GameField.get());
  Square* square = obj ? obj->GetComponent<Square>() : nullptr;
  if (!square) {
    engine::LogError("LEVEL: the cell template ", squarePrefab.path(), " has no Square");
    if (obj) engine::Destroy(obj);
    return;
  }
  obj->transform().localPosition(CellLocalPosition(col, row));
  engine::SpriteRenderer* background = RendererOf(*obj);
  if (chessColor && background && squareSprite1) background->sprite = squareSprite1;
  squaresArray[index] = square;
  square->row = row;
  square->col = col;
  // A starting value that the switch below replaces for holes and blocks, and CreateObstacles for
  // obstacles.
  square->type = SquareTypes::EMPTY;
  // A table smaller than the board (no level has sized it) leaves holes.
  const SquareBlocks* layout = LayoutAt(col, row);
  const SquareTypes floor = layout ? layout->block : SquareTypes::NONE;
  // Adds one layer just in front of the cell and records it in square->block. Returns null, with
  // nothing recorded, when the prefab gives no object.
  const auto addBlockLayer = [&]() -> engine::GameObject* {
    engine::GameObject* layer = engine::Instantiate(blockPrefab, obj);
    if (!layer) return nullptr;
    layer->transform().localPosition({0.f, 0.f, -0.01f});
    square->block.push_back(layer);
    return layer;
  };
  switch (floor) {
    case SquareTypes::EMPTY:
      CreateObstacles(col, row, obj, SquareTypes::NONE);
      break;
    case SquareTypes::NONE:
      if (background) background->enabled(false);
      square->type = SquareTypes::NONE;
      break;
    case SquareTypes::BLOCK:
      addBlockLayer();
      square->type = SquareTypes::BLOCK;
      CreateObstacles(col, row, obj, SquareTypes::NONE);
      break;
    // Stored as type BLOCK with two layers, so the length of square->block is what tells a double
    // block from a single one. The second layer sorts above the first.
    case SquareTypes::DOUBLEBLOCK: {
      addBlockLayer();
      if (engine::GameObject* second = addBlockLayer()) {
        if (auto* r = RendererOf(*second)) {
          if (doubleBlock) r->sprite = doubleBlock;
          r->sortingOrder = 1;
        }
      }
      square->type = SquareTypes::BLOCK;
      // Must follow the assignment of the type, because an obstacle on top replaces BLOCK with its
      // own kind.
      CreateObstacles(col, row, obj, SquareTypes::NONE);
      break;
    }
    default:
      break;  // other codes: an ordinary cell, the obstacle digit is not applied
  }
}

// NONE as the type means "take the obstacle from the level table"; another value places that kind
// directly. When the kind is not one of the four obstacles, the square keeps its type and layers.
void LevelManager::CreateObstacles(int col, int row, engine::GameObject* squareObj,
                                   SquareTypes type) {
  if (!squareObj) return;
  Square* square = squareObj->GetComponent<Square>();
  if (!square) return;
  SquareTypes kind = type;
  if (kind == SquareTypes::NONE) {
    const SquareBlocks* layout = LayoutAt(col, row);
    kind = layout ? layout->obstacle : SquareTypes::NONE;
  }
  const engine::Prefab* prefab = nullptr;
  switch (kind) {
    case SquareTypes::WIREBLOCK:
      prefab = &wireBlockPrefab;
      break;
    case SquareTypes::SOLIDBLOCK:
      prefab = &solidBlockPrefab;
      break;
    case SquareTypes::UNDESTROYABLE:
      prefab = &undesroyableBlockPrefab;
      break;
    case SquareTypes::THRIVING:
      prefab = &thrivingBlockPrefab;
      break;
    default:
      return;
  }
  // A thriving block takes the place of the piece in the cell, so the piece is destroyed and the
  // reference cleared to leave no dangling item.
  if (kind == SquareTypes::THRIVING && square->item) {
    engine::Destroy(&square->item->gameObject());
    square->item.reset();
  }
  engine::GameObject* layer = engine::Instantiate(*prefab, squareObj);
  if (!layer) return;
  layer->transform().localPosition({0.f, 0.f, -0.5f});
  if (kind != SquareTypes::UNDESTROYABLE)
    if (auto* r = RendererOf(*layer)) r->sortingOrder = 3;
  // The obstacle goes to the end of the list, after any block layers already there.
  square->block.push_back(layer);
  square->type = kind;
}

// --- Border ---

void LevelManager::GenerateOutline() {
  // A missing square counts as closed, just like a hole, so both are bordered the same way.
  const auto isOpen = [this](int col, int row) {
    const Square* s = GetSquare(col, row, false);
    return s && !s->IsNone();
  };
  const engine::Sprite* pictures[] = {&outline1, &outline2, &outline3};
  for (const OutlinePiece& piece : PlanOutline(maxCols, maxRows, isOpen)) {
    Square* cell = GetSquare(piece.col, piece.row, false);
    // Kinds count from 1 and the array from 0: kind 1 takes outline1, kind 3 takes outline3.
    const engine::Sprite& picture = *pictures[static_cast<int>(piece.kind) - 1];
    if (!cell || !picture) continue;
    engine::GameObject* obj = engine::GameObject::Create("outline", &cell->gameObject());
    obj->transform().localPosition({piece.dx, piece.dy, -0.05f});
    obj->transform().localRotation(piece.rotation);
    auto* r = obj->AddComponent<engine::SpriteRenderer>();
    r->sprite = picture;
    r->sortingOrder = 1;
    // Border pieces are as large as the cell's own picture, so edges meet without overhang.
    if (const auto* background = cell->GetComponent<engine::SpriteRenderer>())
      r->size = background->size;
  }
}

// --- Slide-in ---

void LevelManager::AnimateField(engine::Vector3 pos) {
  if (!GameField) return;
  // The height stays constant during the slide; ingredient levels sit 0.3 higher.
  const float y = pos.y + (target == Target::INGREDIENT ? 0.3f : 0.f);
  GameField->transform().localPosition({pos.x + 15.f, y, pos.z});
  engine::AnimationClip clip;
  clip.name = "appear";
  clip.length = GameFieldAnim::kAppearLength;
  // For a board 9 wide, x runs from 11.73 to -3.47 at 0.7 s, overshooting by 0.2, and settles at
  // -3.27 at 0.8 s.
  clip.curves.push_back({"",
                         engine::AnimatedProperty::PositionX,
                         {{0.f, pos.x + 15.f}, {0.7f, pos.x - 0.2f}, {0.8f, pos.x}},
                         false});
  clip.curves.push_back({"", engine::AnimatedProperty::PositionY, {{0.f, y}}, false});
  clip.events.push_back({GameFieldAnim::kAppearLength, "EndAnimGamField", {}});
  clip.Normalize();
  auto* animator = GameField->GetComponent<engine::Animator>();
  if (!animator) animator = GameField->AddComponent<engine::Animator>();
  // The clip's closing event names EndAnimGamField, so its component has to be on the same object
  // as the animator.
  if (!GameField->GetComponent<GameFieldAnim>()) GameField->AddComponent<GameFieldAnim>();
  animator->AddClip(std::move(clip));
  if (GameField->activeInHierarchy()) animator->Play("appear");
}

// Called by the event at the end of the clip. This is the step that moves the level from
// WaitForPopup to Playing.
void GameFieldAnim::EndAnimGamField() {
  if (LevelManager::THIS) LevelManager::THIS->gameStatus(GameState::Playing);
}
