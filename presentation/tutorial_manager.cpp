// The first level's tutorial: waiting for the hinted swap, showing the panel with the swap's pieces
// drawn above it, and ending it on the first touch.
#include "presentation/tutorial_manager.h"

#include <algorithm>

#include "board/ai.h"
#include "board/item.h"
#include "board/square.h"
#include "engine/core/check.h"
#include "engine/graphics/sprite_renderer.h"

namespace prismdrop {

namespace {

// The tutorial runs on the level engine's events, so the engine is there.
bool OnTutorialLevel() {
  return LevelManager::Get().currentLevel == TutorialManager::kTutorialLevel;
}

// The hint search's move, once it has found one on the current board: every piece of it still
// stands in a cell of the level engine's board (a hint left over from an earlier board names
// pieces that are gone, or about to go with their cells).
bool OnCurrentBoard(const ItemRef& piece) {
  const Square* cell = piece ? piece->square.get() : nullptr;
  return cell && LevelManager::Get().GetSquare(cell->col, cell->row, false) == cell;
}

bool HintReady() {
  ENGINE_FAIL_RETURN(AI::THIS, false);  // the hint search sits on the level engine's object
  const std::vector<ItemRef>& move = AI::THIS->GetCombine();
  return !move.empty() && std::all_of(move.begin(), move.end(), &OnCurrentBoard);
}

}  // namespace

void TutorialManager::OnEnable() {
  onLevelLoaded_ = LevelManager::OnLevelLoaded.Subscribe(this, [this] { CheckNewTarget(); });
  onStartPlay_ = LevelManager::OnStartPlay.Subscribe(this, [this] { DisableTutorial(); });
  onMapState_ = LevelManager::OnMapState.Subscribe(this, [this] { LeaveLevel(); });
}

void TutorialManager::OnDisable() {
  LevelManager::OnLevelLoaded.Unsubscribe(onLevelLoaded_);
  LevelManager::OnStartPlay.Unsubscribe(onStartPlay_);
  LevelManager::OnMapState.Unsubscribe(onMapState_);
  onLevelLoaded_ = onStartPlay_ = onMapState_ = 0;
}

void TutorialManager::CheckNewTarget() {
  if (!OnTutorialLevel() || showed) return;
  StopRoutine(waiting_);
  waiting_ = StartRoutine(WaitForCombine());
}

void TutorialManager::LeaveLevel() {
  StopRoutine(waiting_);
  if (tutorial && tutorial->activeSelf()) HidePanel();
  items.clear();
}

void TutorialManager::HidePanel() {
  ChangeLayerNum(kNormalCellOrder);
  if (tutorial) tutorial->SetActive(false);
}

engine::Routine TutorialManager::WaitForCombine() {
  co_await engine::WaitUntil(&HintReady);
  items = AI::THIS->GetCombine();
  if (items.empty()) co_return;
  // Sorted as a copy, so the first piece the distances are measured from stays put meanwhile.
  std::vector<ItemRef> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [this](const ItemRef& a, const ItemRef& b) {
    return SortByDistance(*a, *b) < 0;
  });
  items = std::move(sorted);
  if (OnTutorialLevel() && !showed) ShowStarsTutorial();
}

void TutorialManager::ShowStarsTutorial() {
  if (tutorial) tutorial->SetActive(true);
  SetOrders(kShownCellOrder, kShownPieceOrder);
}

void TutorialManager::DisableTutorial() {
  if (showed || !OnTutorialLevel()) return;
  HidePanel();
  showed = true;
}

void TutorialManager::ChangeLayerNum(int num) {
  SetOrders(num, num + 2);
}

void TutorialManager::SetOrders(int cellOrder, int pieceOrder) {
  for (const ItemRef& piece : items) {
    if (!piece) continue;
    if (Square* cell = piece->square.get())
      if (auto* picture = cell->GetComponent<engine::SpriteRenderer>())
        picture->sortingOrder = cellOrder;
    if (engine::SpriteRenderer* picture = piece->sprRenderer.get())
      picture->sortingOrder = pieceOrder;
  }
}

std::vector<engine::Vector3> TutorialManager::GetItemsPositions() const {
  std::vector<engine::Vector3> out;
  for (const ItemRef& piece : items)
    if (piece) out.push_back(piece->transform().position() + engine::Vector3{1.f, -1.f, 0.f});
  return out;
}

int TutorialManager::SortByDistance(const Item& a, const Item& b) const {
  if (items.empty() || !items.front()) return 0;
  const engine::Vector3 first = items.front()->transform().position();
  const float da = engine::Vector3::Distance(a.transform().position(), first);
  const float db = engine::Vector3::Distance(b.transform().position(), first);
  return db < da ? -1 : (db > da ? 1 : 0);
}

}  // namespace prismdrop
