// A piece's destruction: the routine every piece leaves the board through (animation, score,
// goal report, cell hit, special effect, the special piece it leaves behind), the row, column,
// package and colour effects, and the quiet fade-out of a reshuffle.
#include <string>

#include "board/item.h"
#include "board/item_effects.h"
#include "board/square.h"
#include "common/sound_base.h"
#include "engine/core/animator.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/particle_burst.h"

namespace prismdrop {

namespace {

LevelManager* Engine() {
  return LevelManager::THIS.get();
}

void PlaySound(SoundBase::Clip SoundBase::*clip) {
  if (SoundBase* bank = SoundBase::Instance.get()) SoundBase::PlayOneShot(bank->*clip);
}

// Effects reach every piece except colour bombs and ingredients.
bool EffectReaches(const Item* piece) {
  return piece && piece->currentType != ItemsTypes::BOMB &&
         piece->currentType != ItemsTypes::INGREDIENT;
}

// A short-lived effect object at a world position, removed after `lifetime` seconds.
engine::GameObject* SpawnEffect(std::string_view path, engine::Vector3 pos, float lifetime) {
  engine::GameObject* fx = engine::Instantiate(path, pos);
  if (fx) engine::Destroy(fx, lifetime);
  return fx;
}

}  // namespace

// --- Destruction ---

void Item::DestroyItem(bool showScore, const std::string& /*anim_name*/, bool explEffect) {
  if (destroying) return;
  destroying = true;
  StopIdleAnim();
  // The cell counts as empty from now on: falling and refill may use it while this animates.
  if (square && square->item.get() == this) square->item.reset();
  for (engine::Collider2D* collider : gameObject().GetComponents<engine::Collider2D>())
    collider->enabled(false);
  if (!gameObject().activeInHierarchy()) {
    // An inactive piece cannot run its routine; it leaves without effects.
    engine::Destroy(&gameObject());
    return;
  }
  StartRoutine(DestroyCor(showScore, explEffect));
}

engine::Routine Item::DestroyCor(bool showScore, bool explEffect) {
  LevelManager* lm = Engine();
  const ItemsTypes kind = currentType;
  const engine::Vector3 pos = transform().position();
  switch (kind) {
    case ItemsTypes::VERTICAL_STRIPPED:
    case ItemsTypes::HORIZONTAL_STRIPPED:
      PlayDestroyAnimation("destroy");
      break;
    case ItemsTypes::PACKAGE: {
      PlayDestroyAnimation("destroy");
      co_await engine::WaitForSeconds(0.1f);
      if (engine::GameObject* fw = SpawnEffect("Prefabs/Effects/Firework", pos, kEffectLifetime)) {
        if (auto* burst = fw->GetComponentInChildren<engine::ParticleBurst>(true);
            burst && lm && COLOR >= 0 && COLOR < static_cast<int>(lm->scoresColors.size())) {
          burst->startColor = lm->scoresColors[static_cast<std::size_t>(COLOR)];
          burst->Play();
        }
      }
      break;
    }
    case ItemsTypes::NONE: {
      PlayDestroyAnimation("destroy");
      if (engine::GameObject* expl = lm ? lm->GetExplFromPool() : nullptr) {
        if (auto* events = expl->GetComponent<ItemAnimEvents>()) events->item = this;
        expl->transform().localScale({0.5f, 0.5f, 1.f});
        expl->transform().position(pos + engine::Vector3{0.f, 0.f, -0.1f});
        if (auto* a = expl->GetComponent<engine::Animator>()) a->SetInteger("color", COLOR);
        if (auto* burst = expl->GetComponentInChildren<engine::ParticleBurst>(true)) {
          if (COLOR >= 0 && COLOR < static_cast<int>(lm->scoresColors.size()))
            burst->startColor = lm->scoresColors[static_cast<std::size_t>(COLOR)];
          burst->Play();
        }
        if (SoundBase* bank = SoundBase::Instance.get()) SoundBase::PlayRandom(bank->destroy);
      }
      if (explEffect) SpawnEffect("Prefabs/Effects/Replace", pos, kEffectLifetime);
      break;
    }
    default:  // colour bombs and ingredients leave without an animation
      break;
  }
  // The time bonus of a timed level.
  if (lm && lm->limitType == LIMIT::TIME) {
    if (engine::GameObject* marker = gameObject().FindChild("5sec")) {
      marker->transform().SetParent(nullptr, true);
      if (auto* a = marker->GetComponent<engine::Animator>();
          a && a->controller().FindState("5secfly"))
        a->Play("5secfly");
      engine::Destroy(marker, kEffectLifetime);
      if (lm->gameStatus() == GameState::Playing) lm->Limit += 5;
    }
  }
  if (lm && showScore) lm->PopupScore(lm->scoreForItem, pos, COLOR);
  if (lm) lm->CheckCollectedTarget(&gameObject());
  if (kind == ItemsTypes::NONE) {
    while (!animationFinished) co_await engine::WaitForFixedUpdate{};
  }
  if (square) square->DestroyBlock();
  FireEffect();
  if (nextType != ItemsTypes::NONE && square) {
    // The special piece this one earned stands in its cell at once.
    if (Item* made = square->GenItem(true)) {
      made->justCreatedItem = false;  // it does not drop, so it is no newly dropped piece
      made->NextType(nextType);
      made->SetColor(COLOR);
      made->ChangeType();
    }
  }
  engine::Destroy(&gameObject());
}

void Item::FireEffect() {
  switch (currentType) {
    case ItemsTypes::VERTICAL_STRIPPED:
      DestroyVertical();
      break;
    case ItemsTypes::HORIZONTAL_STRIPPED:
      DestroyHorizontal();
      break;
    case ItemsTypes::PACKAGE:
      DestroyPackage();
      break;
    case ItemsTypes::BOMB: {
      // A colour bomb left at the end of a level goes off on a random colour.
      LevelManager* lm = Engine();
      if (!lm || lm->gameStatus() != GameState::PreWinAnimations) break;
      const auto plain = lm->GetRandomItems(1);
      if (!plain.empty() && plain[0]) CheckChocoBomb(this, plain[0].get());
      break;
    }
    default:
      break;
  }
}

// --- Effects ---

namespace {
// Clears row or column `line`: its pieces first, then each cell of it that still holds a solid or
// thriving obstacle. The cells are taken after the pieces are gone: a striped piece of the line,
// or a destroyed piece beside an obstacle, may already have broken one, and a broken obstacle's
// cell (now an open or block cell) is not hit again.
void DestroyLine(Item& self, LevelManager& lm, int line, bool horizontal) {
  PlaySound(&SoundBase::strippedExplosion);
  lm.StrippedShow(&self.gameObject(), horizontal);
  for (const ItemRef& ref : horizontal ? lm.GetRow(line) : lm.GetColumn(line)) {
    Item* piece = ref.get();
    if (EffectReaches(piece)) piece->DestroyItem(true, "", false);
  }
  const std::vector<Square*> obstacles =
      horizontal ? lm.GetRowSquaresObstacles(line) : lm.GetColumnSquaresObstacles(line);
  for (Square* cell : obstacles) cell->DestroyBlock();
}
}  // namespace

void Item::DestroyHorizontal() {
  LevelManager* lm = Engine();
  ENGINE_FAIL_RETURN(lm);
  if (square) DestroyLine(*this, *lm, square->row, true);
}

void Item::DestroyVertical() {
  LevelManager* lm = Engine();
  ENGINE_FAIL_RETURN(lm);
  if (square) DestroyLine(*this, *lm, square->col, false);
}

void Item::DestroyPackage() {
  LevelManager* lm = Engine();
  ENGINE_FAIL_RETURN(lm);
  if (!square) return;
  PlaySound(&SoundBase::destroyPackage);
  for (const ItemRef& ref : lm->GetItemsAround(*square)) {
    Item* piece = ref.get();
    if (EffectReaches(piece)) piece->DestroyItem(true, "destroy_package", false);
  }
  PlaySound(&SoundBase::explosion);
  currentType = ItemsTypes::NONE;
  DestroyItem(true, "", false);
}

void Item::DestroyColor(int p) {
  PlaySound(&SoundBase::colorBombExpl);
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    Item* piece = obj->GetComponent<Item>();
    if (piece && piece->color() == p) piece->DestroyItem(true, "", true);
  }
}

// --- Quiet fade-out ---

void Item::SmoothDestroy() {
  if (gameObject().activeInHierarchy()) StartRoutine(SmoothDestroyCor());
}

engine::Routine Item::SmoothDestroyCor() {
  if (square && square->item.get() == this) square->item.reset();
  for (engine::Collider2D* collider : gameObject().GetComponents<engine::Collider2D>())
    collider->enabled(false);
  SetAnimTrigger("disAppear");
  co_await engine::WaitForSeconds(kEffectLifetime);
  engine::Destroy(&gameObject());
}

}  // namespace prismdrop
