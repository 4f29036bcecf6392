// The resolution of the board: after a swap, an effect or the end-of-level bonus, lines are found
// and destroyed, pieces fall and new ones drop in, cycle after cycle until the board is quiet.
// Also the helpers the special pieces use (colour conversion, the double colour-bomb sweep) and
// the reshuffle of a board on which no move is left.
#include <algorithm>

#include "board/combine_manager.h"
#include "board/item.h"
#include "board/square.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "level/level_manager.h"
#include "level/sound_base.h"

namespace {
// Pause between the destruction of two special pieces of one combination (seconds).
constexpr float kSpecialPause = 0.1f;
// Pause after a swap that earned a special piece, while it is being made.
constexpr float kSpecialMakePause = 0.5f;
// Pause between two columns of the double colour-bomb sweep.
constexpr float kSweepPause = 0.3f;
// Cycles with a combination in one resolution from which a praise word is shown.
constexpr int kComboForPraise = 3;

// Counts a running resolution for as long as it lives (also when its routine is ended early).
class ResolutionCount {
 public:
  explicit ResolutionCount(int& count) : count_(count) { ++count_; }
  ~ResolutionCount() { --count_; }
  ResolutionCount(const ResolutionCount&) = delete;
  ResolutionCount& operator=(const ResolutionCount&) = delete;

 private:
  int& count_;
};
}  // namespace

void LevelManager::FindMatches() {
  if (!combineManager) combineManager = std::make_shared<CombineManager>();
  StartRoutine(FallingDown());
}

engine::Routine LevelManager::FindMatchDelay() {
  co_await engine::WaitForSeconds(0.2f);
  FindMatches();
}

engine::Routine LevelManager::FallingDown() {
  ResolutionCount running(resolutionsRunning_);
  bool nearEmptySquareDetected = false;
  int combo = 0;
  if (allowShowTip) allowShowTip(false);
  for (const ItemRef& ref : GetItems())
    if (Item* piece = ref.get()) piece->StopIdleAnim();
  co_await engine::WaitForSeconds(0.1f);
  while (true) {
    combinedItems.clear();
    combinedItems = combineManager->GetCombine();
    if (!combinedItems.empty()) ++combo;
    // A copy: the list is shared with any other resolution running at the same time, and this
    // loop pauses at special pieces.
    const auto combinations = combinedItems;
    for (const auto& combination : combinations) {
      for (const ItemRef& ref : combination) {
        Item* piece = ref.get();
        if (!piece) continue;
        if (piece->currentType != ItemsTypes::NONE) {
          co_await engine::WaitForSeconds(kSpecialPause);
          piece = ref.get();
          if (!piece) continue;
        }
        latstMatchColor = piece->color();
        piece->DestroyItem(true, "", false);
      }
    }
    // Pieces queued between cycles; the list may grow while they go (an effect queues more).
    std::vector<ItemRef> queued;
    queued.swap(destroyAnyway);
    for (const ItemRef& ref : queued)
      if (Item* piece = ref.get()) piece->DestroyItem(true, "", true);
    if (lastDraggedItem) {
      if (lastDraggedItem->NextType() != ItemsTypes::NONE)
        co_await engine::WaitForSeconds(kSpecialMakePause);
      lastDraggedItem.reset();
    }
    co_await FallingPhase(nearEmptySquareDetected);
    if (!destroyAnyway.empty()) nearEmptySquareDetected = true;
    if (!GetMatches(FindSeparating::NONE, 3).empty() || nearEmptySquareDetected) {
      co_await engine::WaitForSeconds(0.1f);
      continue;
    }
    break;
  }
  RemoveStrayItems();
  if (!thrivingBlockDestroyed) GrowThriving();
  thrivingBlockDestroyed = false;
  if (gameStatus() == GameState::Playing && !ingredientFly && checkWinLose) checkWinLose();
  if (combo >= kComboForPraise && gameStatus() == GameState::Playing) {
    ShowGratzWord();
    combo = 0;
  }
  latstMatchColor = -1;
  CheckItemsPositions();
  DragBlocked(false);
  if (gameStatus() == GameState::Playing && checkPossibleCombines) checkPossibleCombines();
}

// --- Helpers of the special pieces ---

void LevelManager::SetTypeByColor(int p, ItemsTypes nextType) {
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = obj->GetComponent<Item>();
    if (!piece || piece->color() != p) continue;
    ItemsTypes type = nextType;
    if (type == ItemsTypes::VERTICAL_STRIPPED || type == ItemsTypes::HORIZONTAL_STRIPPED)
      type = engine::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                              : ItemsTypes::HORIZONTAL_STRIPPED;
    piece->NextType(type);
    piece->ChangeType();
    if (nextType == ItemsTypes::NONE) destroyAnyway.push_back(piece);
  }
}

namespace {
// One sweep of the double colour bomb: every piece of each column in turn, a pause between
// columns; the sweep with more columns resolves the board when it ends.
engine::Routine Sweep(LevelManager& lm, std::vector<int> columns, bool resolves) {
  for (int col : columns) {
    for (const ItemRef& ref : lm.GetColumn(col))
      if (Item* piece = ref.get()) piece->DestroyItem(true, "", true);
    co_await engine::WaitForSeconds(kSweepPause);
  }
  if (resolves) lm.FindMatches();
}
}  // namespace

void LevelManager::DestroyDoubleBomb(int col) {
  std::vector<int> forward, backward;
  for (int c = std::max(col, 0); c < maxCols; ++c) forward.push_back(c);
  for (int c = std::min(col, maxCols) - 1; c >= 0; --c) backward.push_back(c);
  const bool forwardResolves = col <= maxCols - 1 - col;
  StartRoutine(Sweep(*this, std::move(forward), forwardResolves));
  StartRoutine(Sweep(*this, std::move(backward), !forwardResolves));
}

// --- No move left ---

void LevelManager::NoMatches() {
  StartRoutine(NoMatchesCor());
}

engine::Routine LevelManager::NoMatchesCor() {
  if (gameStatus() != GameState::Playing) co_return;
  if (SoundBase* bank = SoundBase::Instance.get()) SoundBase::PlayOneShot(bank->noMatch);
  if (engine::GameObject* banner = engine::GameObject::Find("Canvas/NoMoreMatches"))
    banner->SetActive(true);
  else
    engine::LogWarning("LEVEL: no banner Canvas/NoMoreMatches to tell that no move is left");
  gameStatus(GameState::RegenLevel);
  co_await engine::WaitForSeconds(1.0f);
  ReGenLevel();
}
