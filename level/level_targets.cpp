// Goals, limits and stars: whether the level has ended, the stars and the score bar, and the
// flight of a collected piece to its goal icon.
#include <algorithm>
#include <array>

#include "board/item.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/level_links.h"
#include "level/level_manager.h"
#include "level/sound_base.h"

namespace {

// The flight path of a collected piece: x reaches the goal at 0.4, y arcs through an extra point
// at 0.2 and reaches the goal at 0.5 (progress units).
constexpr float kFlightXEnd = 0.4f, kFlightYMid = 0.2f, kFlightEnd = 0.5f;
constexpr float kFlightSpin = 1000.f;  // degrees per second about the viewing axis

float Along(float from, float to, float t) {
  return from + (to - from) * std::clamp(t, 0.f, 1.f);
}

engine::Routine Flight(engine::ObjectRef flyer, engine::Vector2 from, engine::Vector2 to,
                       float arcY, float speed) {
  LevelManager* lm = LevelManager::THIS.get();
  if (lm) lm->ingredientFly = true;
  const float start = engine::Time::time();
  float progress = 0.f;
  while (progress < kFlightEnd) {
    co_await engine::WaitForFixedUpdate{};
    progress = (engine::Time::time() - start) * speed;
    if (!flyer) continue;
    const float x = Along(from.x, to.x, progress / kFlightXEnd);
    const float y = progress < kFlightYMid
                        ? Along(from.y, arcY, progress / kFlightYMid)
                        : Along(arcY, to.y, (progress - kFlightYMid) / (kFlightEnd - kFlightYMid));
    flyer->transform().position({x, y, 0.f});
    flyer->transform().rotation(flyer->transform().rotation() +
                                kFlightSpin * engine::Time::fixedDeltaTime());
  }
  if (flyer) engine::Destroy(flyer.get());
  lm = LevelManager::THIS.get();
  if (!lm) co_return;
  if (lm->gameStatus() == GameState::Playing && !lm->IsIngredientFalling()) lm->CheckWinLose();
  lm->ingredientFly = false;
}

}  // namespace

void LevelManager::StartAnimateIngredient(engine::GameObject* item, engine::Vector2 pos) {
  if (!item) return;
  const engine::Vector3 at = item->transform().position();
  engine::GameObject* flyer = engine::GameObject::Create("flyingItem");
  flyer->transform().position({at.x, at.y, 0.f});
  flyer->transform().localScale(item->transform().localScale() * 0.5f);
  auto* picture = flyer->AddComponent<engine::SpriteRenderer>();
  if (auto* source = item->GetComponentInChildren<engine::SpriteRenderer>(true)) {
    picture->sprite = source->sprite;
    picture->size = source->size;
  }
  picture->sortingLayerName = "UI";
  picture->sortingOrder = 1;
  const float arcY = at.y + engine::Random::Range(-2.f, 0.5f);
  const float speed = engine::Random::Range(0.4f, 0.6f);
  StartRoutine(Flight(flyer, {at.x, at.y}, pos, arcY, speed));
}

void LevelManager::CheckWinLose() {
  const bool allDone = std::all_of(targetObject.begin(), targetObject.end(),
                                   [](const TargetObject& goal) { return goal.Done(); });
  if (Limit > 0) {
    if (allDone) gameStatus(GameState::PreWinAnimations);
    return;
  }
  Limit = 0;
  if (!allDone) {
    gameStatus(GameState::PreFailed);
  } else if (Score >= star1) {
    gameStatus(GameState::PreWinAnimations);
  }
}

void LevelManager::CheckStars() {
  const std::array<int, 3> thresholds{star1, star2, star3};
  for (int k = 1; k <= 3; ++k)
    if (Score >= thresholds[static_cast<std::size_t>(k - 1)] && stars < k) stars = k;
  const std::array<engine::ObjectRef*, 3> marks{&star1Anim, &star2Anim, &star3Anim};
  for (std::size_t k = 0; k < 3; ++k) {
    engine::GameObject* mark = marks[k]->get();
    if (!mark || Score < thresholds[k]) continue;
    const bool wasShown = mark->activeSelf();
    mark->SetActive(true);
    if (!wasShown)
      SoundBase::PlayOneShot(SoundBase::Instance ? SoundBase::Instance->getStarIngr : nullptr);
  }
}

void LevelManager::UpdateBar() {
  // A level without a third threshold (0 or below) has reached all of them: the bar is full.
  // Dividing by it would fill the bar with garbage (or fault on an integer division).
  const float fraction = star3 > 0 ? static_cast<float>(Score) / static_cast<float>(star3) : 1.f;
  if (LevelLinks::UpdateScoreBar) LevelLinks::UpdateScoreBar(std::clamp(fraction, 0.f, 1.f));
}
