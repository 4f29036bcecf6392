// The bomb and colour-change boosts on the board.
#include "board/boost_animation.h"

#include "board/item.h"
#include "board/square.h"
#include "common/sound_base.h"
#include "engine/core/check.h"
#include "engine/core/colored.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/graphics/particle_burst.h"

namespace prismdrop {

// Plays a boost's visuals and then changes the board, in two steps. ShowEffect leaves the board
// alone and spawns separate objects, each with its own timed removal. OnFinished runs Apply, which
// changes the pieces and starts the match routine, and then destroys the effect object. The
// visuals go by the object's name, the board change by the number handed to OnFinished.
void BoostAnimation::ShowEffect() {
  LevelManager* lm = LevelManager::THIS.get();
  const engine::Vector3 at = transform().position();
  const bool colourChange = gameObject().name().find("random_color_item") != std::string::npos;
  if (engine::GameObject* firework = engine::Instantiate("Prefabs/Effects/Firework", at, 0.f)) {
    engine::Color c = engine::Color::white();
    const Item* piece = square && square->item ? square->item.get() : nullptr;
    // Not every piece colour is a palette index: -1 means none chosen and a colour bomb carries
    // 555, so the range is checked before indexing.
    if (!colourChange && lm && piece && piece->color() >= 0 &&
        piece->color() < static_cast<int>(lm->scoresColors.size()))
      c = lm->scoresColors[static_cast<std::size_t>(piece->color())];
    if (auto* burst = firework->GetComponent<engine::ParticleBurst>()) {
      burst->startColor = c;
      burst->Play();
    }
    engine::Destroy(firework, 1.0f);
  }
  if (colourChange) {
    if (engine::GameObject* circle = engine::Instantiate("Prefabs/Effects/CircleExpl", at, 0.f))
      engine::Destroy(circle, 0.4f);
  }
}

void BoostAnimation::OnFinished(int boostType) {
  Apply(static_cast<BoostType>(boostType), square.get());
  engine::Destroy(&gameObject());
}

void BoostAnimation::Apply(BoostType boost, Square* cell) {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm);
  if (cell && boost == BoostType::Bomb) {
    if (Item* piece = cell->item.get()) piece->DestroyItem(false, "", false);
  } else if (cell && boost == BoostType::Random_color) {
    // Striped, package and other special pieces in the block keep their colour.
    for (const ItemRef& ref : lm->GetItemsAround(*cell)) {
      Item* piece = ref.get();
      if (piece && piece->currentType == ItemsTypes::NONE) piece->GenColor(-1, true);
    }
  }
  // Reached even when the cell is null or holds no piece, so the board still goes on to resolve.
  lm->StartRoutine(lm->FindMatchDelay());
  SoundBase::PlayOneShot(SoundBase::Instance ? SoundBase::Instance->explosion : nullptr);
}

}  // namespace prismdrop
