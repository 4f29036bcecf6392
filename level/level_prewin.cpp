// The end-of-level bonus: the moves left (or eight pieces on a timed level) become striped
// pieces, every special piece left on the board is fired, and once the board is quiet the
// level is won.
#include <algorithm>

#include "board/item.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "level/level_manager.h"
#include "level/sound_base.h"

namespace {

// Pieces the bonus turns striped at most, and on a timed level.
constexpr int kMaxBonusPieces = 15;
constexpr int kTimedBonusPieces = 8;

void ShowCanvasChild(const char* child, bool active) {
  if (engine::GameObject* obj = engine::GameObject::Find(std::string("Canvas/") + child))
    obj->SetActive(active);
}

// The first special piece or ingredient that is not already on its way out.
Item* FirstExtraItem(const LevelManager& lm) {
  for (const ItemRef& ref : lm.GetAllExtaItems())
    if (Item* piece = ref.get(); piece && !piece->destroying) return piece;
  return nullptr;
}

}  // namespace

engine::Routine LevelManager::PreWinAnimationsCor() {
  ShowCanvasChild("CompleteLabel", true);
  co_await engine::WaitForSeconds(1.f);

  const bool moves = limitType == LIMIT::MOVES;
  const int n = std::clamp(moves ? Limit : kTimedBonusPieces, 0, kMaxBonusPieces);
  const std::vector<ItemRef> chosen = GetRandomItems(n);
  for (const ItemRef& ref : chosen) {
    if (moves) --Limit;
    if (Item* piece = ref.get()) {
      piece->NextType(engine::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                                       : ItemsTypes::HORIZONTAL_STRIPPED);
      piece->ChangeType();
    }
    co_await engine::WaitForSeconds(0.5f);
  }
  if (!chosen.empty()) co_await engine::WaitForSeconds(0.3f);

  // Fire the specials one by one, letting each resolution end before the next.
  while (gameStatus() != GameState::Win) {
    Item* extra = FirstExtraItem(*this);
    if (!extra) break;
    extra->DestroyItem(false, "", false);
    DragBlocked(true);
    co_await engine::WaitForSeconds(0.1f);
    FindMatches();
    co_await engine::WaitForSeconds(1.f);
    while (DragBlocked()) co_await engine::WaitForFixedUpdate{};
  }

  co_await engine::WaitForSeconds(1.f);
  while (true) {
    if (!DragBlocked() && GetMatches(FindSeparating::NONE, 3).empty()) {
      ShowCanvasChild("CompleteLabel", false);
      if (SoundBase* sb = SoundBase::Instance.get(); sb && !sb->complete.empty())
        SoundBase::PlayOneShot(sb->complete[0]);
      ShowCanvasChild("PreCompleteBanner", true);
      co_await engine::WaitForSeconds(3.f);
      break;
    }
    co_await engine::WaitForSeconds(0.2f);
  }
  ShowCanvasChild("PreCompleteBanner", false);
  gameStatus(GameState::Win);
}
