// The tutorial hand's slide, advanced once per physics step.
#include "presentation/hand_tutorial.h"

#include <algorithm>

#include "board/ai.h"
#include "board/item.h"
#include "engine/core/check.h"
#include "engine/core/time.h"

namespace prismdrop {

void HandTutorial::PrepareAnimateHand() {
  StartRoutine(AnimateHand());
}

engine::Routine HandTutorial::AnimateHand() {
  // Without a hinted piece there is nothing to point at; the next showing starts the slide.
  // The hint search itself sits on the level engine's object, which the tutorial needs.
  ENGINE_ASSERT(AI::THIS);
  if (!AI::THIS || !AI::THIS->tipItem) co_return;
  const float speed = kSpeed;
  transform().position(AI::THIS->tipItem->transform().position());
  const engine::Vector3 start = transform().position() + kStartOffset;
  const engine::Vector3 direction = AI::THIS->vDirection;
  const engine::Vector3 end = start + engine::Vector3{direction.x, direction.y, 0.f};
  const float distance = engine::Vector3::Distance(start, end);
  if (distance <= 0.f) co_return;
  // The slide's first point at once, so the hand never shows a frame on the piece's centre.
  transform().position({start.x, start.y, 0.f});
  const float startTime = engine::Time::fixedTime();
  float progress = 0.f;
  while (progress < 1.f) {
    co_await engine::WaitForFixedUpdate{};
    progress = (engine::Time::fixedTime() - startTime) * speed / distance;
    engine::Vector3 at = engine::Vector3::Lerp(start, end, std::clamp(progress, 0.f, 1.f));
    at.z = 0.f;
    transform().position(at);
  }
  co_await engine::WaitForFixedUpdate{};
  PrepareAnimateHand();
}

}  // namespace prismdrop
