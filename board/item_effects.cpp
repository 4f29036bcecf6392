// A piece's type change and animation hooks: the appear animation that turns a piece into a
// special piece, the idle breathing, the consistency rule between the kind and the kind last
// applied, and the hooks the destroy and appear clips call.
#include "board/item_effects.h"

#include "board/square.h"
#include "common/sound_base.h"
#include "engine/core/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace prismdrop {

namespace {
// How far the idle breathing moves the x scale below its base, and its speed range (scale units
// per second).
constexpr float kBreathDepth = 0.05f;
constexpr float kBreathSpeedMin = 0.02f;
constexpr float kBreathSpeedMax = 0.07f;
}  // namespace

void ItemAnimEvents::SetAnimationDestroyingFinished() {
  if (Item* piece = item.get()) piece->SetAnimationDestroyingFinished();
  item.reset();
}

// --- Animation hooks ---

bool Item::HasAnimState(const char* state) const {
  return anim && anim->controller().FindState(state) != nullptr;
}

// Sets an animator trigger when the piece's animator declares it. A piece without the clip that
// would raise its end hook gets the hook at once, so nothing waits for an animation that cannot
// play.
void Item::SetAnimTrigger(const char* trigger) {
  if (!anim) anim = GetComponent<engine::Animator>();
  bool declared = false;
  if (anim) {
    for (const auto& p : anim->controller().parameters)
      if (p.name == trigger) declared = true;
  }
  if (declared && anim->isActiveAndEnabled()) {
    anim->SetTrigger(trigger);
    return;
  }
  const std::string_view t = trigger;
  if (t == "destroy") SetAnimationDestroyingFinished();
  if (t == "appear") SetAppeared();
}

void Item::PlayDestroyAnimation(const std::string& anim_name) {
  SetAnimTrigger(anim_name.c_str());
}

void Item::SetAnimationDestroyingFinished() {
  animationFinished = true;
  LevelManager::Get().itemsHided = true;
}

void Item::SetAppeared() {
  appeared = true;
  if (destroying) return;
  StartIdleAnim();
  if (currentType == ItemsTypes::PACKAGE && anim) {
    for (const auto& p : anim->controller().parameters)
      if (p.name == "package_idle") anim->SetBool("package_idle", true);
  }
}

// --- Idle breathing ---

void Item::StartIdleAnim() {
  if (destroying || !gameObject().activeInHierarchy()) return;
  StopIdleAnim();
  if (xScale <= 0.f || yScale <= 0.f) {
    // The appear clip can end before the piece's Start has taken its base scale.
    const engine::Vector3 scale = transform().localScale();
    xScale = scale.x;
    yScale = scale.y;
  }
  idleRoutine_ = StartRoutine(AnimIdleStart());
}

void Item::StopIdleAnim() {
  if (!idleRoutine_) return;
  StopRoutine(idleRoutine_);
  idleRoutine_ = {};
  transform().localScale({xScale, yScale, 1.f});
}

engine::Routine Item::AnimIdleStart() {
  const float base = xScale;
  const float breathSpeed = engine::Random::Range(kBreathSpeedMin, kBreathSpeedMax);
  float target = base - kBreathDepth;
  float x = base;
  float y = yScale;
  while (!destroying) {
    co_await engine::WaitForFixedUpdate{};
    const float step = engine::Time::fixedDeltaTime() * breathSpeed;
    if (target < x) {
      x -= step;
      y += step;
      if (x <= target) target = base;
    } else {
      x += step;
      y -= step;
      if (x >= target) target = base - kBreathDepth;
    }
    transform().localScale({x, y, 1.f});
  }
}

// --- Type change ---

void Item::ChangeType() {
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(ChangeTypeCor());
}

engine::Routine Item::ChangeTypeCor() {
  changingType_ = true;
  // The kind to become, fixed now: a piece left behind by a marked piece takes its kind when it
  // starts, and its picture follows here after the appear animation.
  const ItemsTypes target = nextType;
  SoundBase* bank = SoundBase::Instance.get();
  const auto appear = [&](const SoundBase::Clip& clip) {
    appeared = false;
    if (bank) SoundBase::PlayOneShot(clip);
    SetAnimTrigger("appear");
  };
  switch (target) {
    case ItemsTypes::VERTICAL_STRIPPED:
    case ItemsTypes::HORIZONTAL_STRIPPED:
      appear(bank ? bank->appearStipedColorBomb : nullptr);
      break;
    case ItemsTypes::PACKAGE:
      appear(bank ? bank->appearPackage : nullptr);
      break;
    case ItemsTypes::BOMB:
      COLOR = kBombColor;
      appear(bank ? bank->appearStipedColorBomb : nullptr);
      break;
    default:
      break;
  }
  while (!appeared) co_await engine::WaitForFixedUpdate{};
  if (target != ItemsTypes::NONE) {
    currentType = debugType = target;
    nextType = ItemsTypes::NONE;
    ShowKindPicture();
  }
  changingType_ = false;
}

void Item::ShowKindPicture() {
  const auto at = [](const auto& list, int i) -> decltype(&list[0]) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)]
                                                       : nullptr;
  };
  switch (currentType) {
    case ItemsTypes::NONE:
      if (auto* s = at(items, COLOR)) ShowPicture(*s);
      break;
    case ItemsTypes::VERTICAL_STRIPPED:
      if (auto* s = at(stripedItems, COLOR)) ShowPicture(s->vertical);
      break;
    case ItemsTypes::HORIZONTAL_STRIPPED:
      if (auto* s = at(stripedItems, COLOR)) ShowPicture(s->horizontal);
      break;
    case ItemsTypes::PACKAGE:
      if (auto* s = at(packageItems, COLOR)) ShowPicture(*s);
      break;
    case ItemsTypes::BOMB:
      if (auto* s = at(bombItems, 0)) ShowPicture(*s);
      break;
    case ItemsTypes::INGREDIENT:  // keeps the goal's icon
      break;
  }
}

void Item::CheckTypeConsistency() {
  if (changingType_ || destroying) return;
  if (currentType == ItemsTypes::INGREDIENT || currentType == debugType) return;
  nextType = debugType;
  ChangeType();
}

}  // namespace prismdrop
