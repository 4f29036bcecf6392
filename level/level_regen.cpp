// Filling the board: the first fill and the reshuffle, new pieces in every open empty cell, the
// recolouring of ready-made lines, the board-wide run search and random plain pieces.
#include <algorithm>

#include "board/item.h"
#include "board/square.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "level/level_manager.h"

namespace {
// Recolouring passes before the fill gives up on clearing ready-made lines (a level with fewer
// than three colours cannot avoid them); the resolution then clears what is left.
constexpr int kMaxRegenPasses = 100;
}  // namespace

void LevelManager::ReGenLevel() {
  itemsHided = false;
  DragBlocked(true);
  if (gameStatus() != GameState::Playing) DestroyItems(gameStatus() == GameState::RegenLevel);
  OnLevelLoaded.Invoke();
  StartRoutine(RegenMatches(false));
  OnLevelLoaded.Invoke();
}

engine::Routine LevelManager::RegenMatches(bool onlyFallingMode) {
  if (gameStatus() == GameState::RegenLevel) co_await engine::WaitForSeconds(0.5f);
  if (!onlyFallingMode) {
    GenerateNewItems(false);
  } else {
    onlyFalling = true;
  }
  co_await engine::WaitForFixedUpdate{};
  for (int pass = 0;; ++pass) {
    const auto runs = GetMatches(FindSeparating::NONE, 3);
    if (runs.empty()) break;
    if (pass == kMaxRegenPasses) {
      engine::LogWarning("LEVEL: level ", currentLevel, " keeps ", runs.size(),
                         " ready-made lines after ", kMaxRegenPasses, " recolouring passes");
      break;
    }
    for (const auto& run : runs) {
      for (std::size_t i = 0; i < run.size(); ++i)
        if (Item* piece = run[i].get()) piece->GenColor(piece->color() + static_cast<int>(i));
    }
    co_await engine::WaitForFixedUpdate{};
  }
  SetPreBoosts();
  onlyFalling = false;
  if (gameStatus() == GameState::RegenLevel) gameStatus(GameState::Playing);
  if (!onlyFallingMode) DragBlocked(false);
  // The hint search starts here once it exists (it looks for a possible move).
}

void LevelManager::GenerateNewItems(bool falling) {
  for (int col = 0; col < maxCols; ++col) {
    for (int row = maxRows - 1; row >= 0; --row) {
      Square* square = GetSquare(col, row, false);
      if (!square || square->IsNone() || !square->CanGoInto() || square->item) continue;
      if (falling && square->IsHaveSolidAbove()) continue;
      square->GenItem(falling);
    }
  }
}

namespace {
// Plain pieces on the board that are not being destroyed and not about to change.
std::vector<Item*> PlainPieces(bool requireNoNextType) {
  std::vector<Item*> out;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = obj->GetComponent<Item>();
    if (!piece || piece->currentType != ItemsTypes::NONE) continue;
    if (requireNoNextType && (piece->NextType() != ItemsTypes::NONE || piece->destroying)) continue;
    out.push_back(piece);
  }
  return out;
}
}  // namespace

// Removes every plain piece: a reshuffle fades them out quietly, otherwise they are destroyed at
// once without score or explosion.
void LevelManager::DestroyItems(bool withoutEffects) {
  for (Item* piece : PlainPieces(false)) {
    if (withoutEffects)
      piece->SmoothDestroy();
    else
      piece->DestroyItem(false, "", false);
  }
}

// The pre-level boosts: packages, then colour bombs, then striped pieces, each on random plain
// pieces. Spending the player's stock is the wallet's (installed as spendBoost while it exists).
void LevelManager::SetPreBoosts() {
  const auto convert = [&](int& count, BoostType boost, auto nextType) {
    if (count <= 0) return;
    if (spendBoost) spendBoost(boost);
    for (const ItemRef& ref : GetRandomItems(count)) {
      Item* piece = ref.get();
      if (!piece) continue;
      piece->NextType(nextType());
      piece->ChangeType();
      piece->boost = true;
    }
    count = 0;
  };
  convert(BoostPackage, BoostType::Packages, [] { return ItemsTypes::PACKAGE; });
  convert(BoostColorfullBomb, BoostType::Colorful_bomb, [] { return ItemsTypes::BOMB; });
  convert(BoostStriped, BoostType::Stripes, [] {
    return engine::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                            : ItemsTypes::HORIZONTAL_STRIPPED;
  });
}

std::vector<ItemRef> LevelManager::GetRandomItems(int count) {
  const auto candidates = PlainPieces(true);
  count = std::min(count, static_cast<int>(candidates.size()));
  std::vector<ItemRef> result;
  while (static_cast<int>(result.size()) < count) {
    Item* drawn = candidates[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(candidates.size())))];
    if (std::find(result.begin(), result.end(), ItemRef(drawn)) == result.end())
      result.push_back(drawn);
  }
  return result;
}

std::vector<std::vector<ItemRef>> LevelManager::GetMatches(FindSeparating separating, int matches) {
  newCombines = run_search::AllRuns(LevelBoardView(*this), separating, matches, countedSquares);
  return newCombines;
}
