// The hint search routine and the hint display.
#include "board/ai.h"

#include "board/item.h"
#include "board/square.h"
#include "engine/core/animator.h"
#include "engine/core/game_object.h"

namespace prismdrop {

// Keeps a hint loop going with two routines that hand over to each other. The search routine
// waits, takes a snapshot of the board and looks for a move; when it finds one it stores the
// pieces and starts the display routine, which waits again, triggers the animations and starts the
// next search. Without a move the search asks for a reshuffle and restarts itself. A blocked board
// ends the search loop until CheckPossibleCombines is called again.
void AI::Awake() {
  THIS = this;
}

void AI::OnDestroy() {
  // A newer instance may already have registered itself in THIS, and its reference must survive
  // the destruction of an older one.
  if (THIS.get() != this) return;
  THIS.reset();
}

void AI::CheckPossibleCombines() {
  StartRoutine(CheckPossibleCombinesCor());
}

void AI::showTip(const std::vector<ItemRef>& pieces) {
  StartRoutine(showTipCor(pieces));
}

Square* AI::GetSquare(int row, int col) const {
  return LevelManager::Get().GetSquare(col, row, false);
}

void AI::CheckSquare(Square* square, int COLOR, bool moveThis) {
  if (!square || !square->item || square->item->color() != COLOR) return;
  if (moveThis && square->type == SquareTypes::WIREBLOCK) return;
  nextMoveItems.push_back(square->item);
}

HintBoard AI::Snapshot(const LevelManager& lm) {
  HintBoard board(lm.maxCols, lm.maxRows);
  for (int row = 0; row < lm.maxRows; ++row) {
    for (int col = 0; col < lm.maxCols; ++col) {
      const auto i = static_cast<std::size_t>(board.Index(col, row));
      const Square* s = lm.GetSquare(col, row, false);
      if (!s) {
        board.types[i] = SquareTypes::NONE;
        continue;
      }
      board.types[i] = s->type;
      if (const Item* piece = s->item.get()) board.colors[i] = piece->color();
    }
  }
  return board;
}

int AI::SearchColours() {
  // The first tagged object that carries an Item decides the count; a board without pieces gives
  // 0.
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item"))
    if (const Item* piece = obj->GetComponent<Item>()) return static_cast<int>(piece->items.size());
  return 0;
}

engine::Routine AI::CheckPossibleCombinesCor() {
  co_await engine::WaitForSeconds(kSearchDelay);
  allowShowTip = true;
  gotTip = false;
  // The search is a part of the level engine (on its object, its routines die with it), so the
  // engine is there whenever the search runs.
  LevelManager* lm = &LevelManager::Get();
  maxRows = lm->maxRows;
  maxCols = lm->maxCols;
  co_await engine::WaitUntil([] { return LevelManager::Get().gameStatus() == GameState::Playing; });
  lm = &LevelManager::Get();
  if (!lm->DragBlocked() && lm->gameStatus() == GameState::Playing) {
    // Cleared only once a search really runs, so GetCombine keeps returning the previous pieces
    // until then.
    nextMoveItems.clear();
    if (const auto move = FindHintMove(Snapshot(*lm), SearchColours())) {
      // Passing false also collects pieces in wired cells; the piece to move is recorded
      // separately in tipItem.
      for (const CellPos& p : move->cells) CheckSquare(GetSquare(p.row, p.col), move->color, false);
      combineType = move->combineType;
      float x = 0.f, y = 0.f;
      HintDirectionVector(move->direction, x, y);
      vDirection = {x, y, 0.f};
      Square* moverCell = GetSquare(move->mover.row, move->mover.col);
      tipItem = moverCell ? moverCell->item : ItemRef{};
      showTip(nextMoveItems);
      // The display routine starts the next search, so going on from here would leave two loops
      // running.
      co_return;
    }
    // gotTip was reset before the wait for play, so a display that began in the meantime
    // suppresses the reshuffle.
    if (!lm->DragBlocked() && !gotTip) lm->NoMatches();
  }
  co_await engine::WaitForEndOfFrame{};
  if (LevelManager::Get().DragBlocked()) co_return;
  CheckPossibleCombines();
}

// The pieces are taken by value because nextMoveItems can be cleared while this routine is
// suspended.
engine::Routine AI::showTipCor(std::vector<ItemRef> pieces) {
  gotTip = true;
  ++corCount;
  // Only one display runs at a time: a second one raises the count to 2, puts it back to 1 and
  // leaves. Each exit must undo the increment, or later hints would be refused.
  if (corCount >= 2) {
    --corCount;
    co_return;
  }
  LevelManager* lm = &LevelManager::Get();
  if (lm->DragBlocked() && !allowShowTip) {
    --corCount;
    co_return;
  }
  tipID = lm->moveID;
  co_await engine::WaitForSeconds(kShowDelay);
  lm = &LevelManager::Get();
  bool stale = lm->DragBlocked() && !allowShowTip && lm->moveID != tipID;
  // One piece lost during the wait drops the whole hint, which also protects the dereferences
  // below.
  for (const ItemRef& piece : pieces) stale = stale || !piece;
  if (stale) {
    --corCount;
    co_return;
  }
  for (const ItemRef& piece : pieces) {
    engine::Animator* anim = piece->anim.get();
    if (!anim) continue;
    for (const auto& p : anim->controller().parameters)
      if (p.name == "tip") anim->SetTrigger("tip");
  }
  co_await engine::NextFrame{};
  CheckPossibleCombines();
  --corCount;
}

}  // namespace prismdrop
