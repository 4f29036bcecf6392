// Falling and refill inside a resolution cycle: gravity through the columns, the ingredient exit,
// the visible falls, new pieces from above, the diagonal slides into gaps gravity cannot reach;
// the board-state queries the resolution waits on; and the tidy-up of a quiet board (stray
// pieces, thriving growth, every piece snapped onto its cell).
#include "board/item.h"
#include "board/square.h"
#include "engine/core/game_object.h"
#include "level/level_manager.h"

namespace {
// Gravity passes per cycle: each pass moves a whole stack one cell down, so a piece can drop
// this many cells. The level loader refuses boards taller than this allows.
constexpr int kGravityPasses = 20;
// Poll interval of every wait of the falling phase (seconds).
constexpr float kPoll = 0.1f;

Item* PieceOf(engine::GameObject* obj) {
  return obj ? obj->GetComponent<Item>() : nullptr;
}

// Calls fn(cell) for every existing non-hole cell holding a piece: columns left to right, rows
// from the bottom up.
template <class F>
void ForPiecesBottomUp(const LevelManager& lm, F&& fn) {
  for (int col = 0; col < lm.maxCols; ++col) {
    for (int row = lm.maxRows - 1; row >= 0; --row) {
      Square* cell = lm.GetSquare(col, row, false);
      if (cell && !cell->IsNone() && cell->item) fn(*cell);
    }
  }
}
}  // namespace

engine::Routine LevelManager::FallingPhase(bool& nearEmptySquareDetected) {
  while (!IsAllDestoyFinished()) co_await engine::WaitForSeconds(kPoll);
  for (int pass = 0; pass < kGravityPasses; ++pass) {
    for (int col = 0; col < maxCols; ++col) {
      for (int row = maxRows - 1; row >= 0; --row)
        if (Square* cell = GetSquare(col, row, false)) cell->FallOut();
    }
  }
  if (!nearEmptySquareDetected) co_await engine::WaitForSeconds(0.2f);
  CheckIngredient();
  ForPiecesBottomUp(*this, [](Square& cell) { cell.item->StartFalling(); });
  co_await engine::WaitForSeconds(0.2f);
  GenerateNewItems(true);
  StartRoutine(RegenMatches(true));
  co_await engine::WaitForSeconds(kPoll);
  while (!IsAllItemsFallDown()) co_await engine::WaitForSeconds(kPoll);
  nearEmptySquareDetected = false;
  ForPiecesBottomUp(*this, [&](Square& cell) {
    if (cell.item->GetNearEmptySquares()) nearEmptySquareDetected = true;
  });
  while (!IsAllItemsFallDown()) co_await engine::WaitForSeconds(kPoll);
}

// --- Board-state queries ---

bool LevelManager::IsAllDestoyFinished() const {
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = PieceOf(obj);
    if (piece && piece->destroying && !piece->animationFinished) return false;
  }
  return true;
}

bool LevelManager::IsAllItemsFallDown() const {
  if (gameStatus() == GameState::PreWinAnimations) return true;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = PieceOf(obj);
    if (piece && piece->falling) return false;
  }
  return true;
}

bool LevelManager::IsIngredientFalling() const {
  if (gameStatus() == GameState::PreWinAnimations) return true;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = PieceOf(obj);
    if (piece && piece->falling && piece->currentType == ItemsTypes::INGREDIENT) return true;
  }
  return false;
}

std::vector<Square*> LevelManager::GetBottomRow() const {
  std::vector<Square*> out;
  for (int col = 0; col < maxCols; ++col) {
    for (int row = maxRows - 1; row >= 0; --row) {
      Square* cell = GetSquare(col, row, true);
      if (cell && cell->type != SquareTypes::NONE) {
        out.push_back(cell);
        break;
      }
    }
  }
  return out;
}

std::vector<ItemRef> LevelManager::GetAllExtaItems() const {
  std::vector<ItemRef> out;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = PieceOf(obj);
    if (piece && piece->currentType != ItemsTypes::NONE) out.push_back(piece);
  }
  return out;
}

void LevelManager::CheckIngredient() {
  for (Square* cell : GetBottomRow()) {
    Item* piece = cell->item.get();
    if (piece && piece->currentType == ItemsTypes::INGREDIENT) destroyAnyway.push_back(piece);
  }
}

void LevelManager::CheckItemsPositions() {
  for (const ItemRef& ref : GetItems()) {
    Item* piece = ref.get();
    if (piece && piece->square)
      piece->transform().position(piece->square->Position() +
                                  engine::Vector3{0.f, 0.f, -Item::kInFront});
  }
}

// --- End of a resolution ---

void LevelManager::RemoveStrayItems() {
  for (const ItemRef& ref : GetItems()) {
    Item* piece = ref.get();
    if (piece && (!piece->square || piece->square->item.get() != piece))
      engine::Destroy(&piece->gameObject());
  }
}

void LevelManager::GrowThriving() {
  for (int col = 0; col < maxCols; ++col) {
    for (int row = maxRows - 1; row >= 0; --row) {
      Square* cell = GetSquare(col, row, false);
      if (!cell || cell->type != SquareTypes::THRIVING) continue;
      for (Square* n : cell->GetAllNeghbors()) {
        Item* piece = n->item.get();
        if (!n->CanGoInto() || n->type != SquareTypes::EMPTY || !piece ||
            piece->currentType != ItemsTypes::NONE)
          continue;
        CreateObstacles(n->col, n->row, &n->gameObject(), SquareTypes::THRIVING);
        return;
      }
    }
  }
}
