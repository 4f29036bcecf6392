// A reward's gems flying to the gem counter.
#include "ui/reward_flight.h"

#include <algorithm>
#include <cmath>

#include "common/sound_base.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"

namespace prismdrop {

namespace {

constexpr int kAboveThePopups = 200;  // overlay order: over CanvasGlobal and the notice
constexpr float kStagger = 0.06f;     // seconds between two gems leaving
constexpr float kGemSize = 44.f;      // pixels on the 540 wide reference screen
constexpr float kArc = 0.35f;         // how far the curve bows, in parts of the distance
constexpr const char* kWallet = "LevelsMap/MapCanvas/Wallet/GemsBox/Icon";

float ReferenceScale() {
  return static_cast<float>(engine::ScreenSize().width) / 540.f;
}

// The gem counter's place, or the top centre of the screen when no counter is shown.
engine::Vector2 CounterInView() {
  engine::Vector2 at;
  const engine::GameObject* wallet = engine::GameObject::Find(kWallet);
  if (wallet && wallet->activeInHierarchy() && RewardFlight::CentreInView(*wallet, at)) return at;
  const engine::PixelSize screen = engine::ScreenSize();
  return {static_cast<float>(screen.width) / 2.f, static_cast<float>(screen.height) - 40.f};
}

// Ease in and out, so the gems leave gently and slow down as they reach the counter.
float Smooth(float t) {
  return t * t * (3.f - 2.f * t);
}

}  // namespace

bool RewardFlight::CentreInView(const engine::GameObject& element, engine::Vector2& out) {
  const auto* rect = element.GetComponent<engine::RectTransform>();
  const auto* canvas = element.GetComponentInParent<engine::Canvas>();
  if (!rect || !canvas) return false;
  out = canvas->elementToView(element.transform(), engine::ScreenSize(), engine::Camera::main())
            .TransformPoint(rect->rect().center());
  return true;
}

RewardFlight* RewardFlight::Launch(const engine::GameObject* from, int gems) {
  engine::GameObject* layer = engine::GameObject::Create("RewardFlight");
  layer->AddComponent<engine::Canvas>()->sortingOrder = kAboveThePopups;
  auto* flight = layer->AddComponent<RewardFlight>();
  const engine::PixelSize screen = engine::ScreenSize();
  flight->from = {static_cast<float>(screen.width) / 2.f, static_cast<float>(screen.height) / 2.f};
  if (from) CentreInView(*from, flight->from);
  flight->to = CounterInView();
  flight->AddGems(std::clamp(gems, 1, kMostGems));
  return flight;
}

void RewardFlight::AddGems(int count) {
  const float size = kGemSize * ReferenceScale();
  const float distance = std::hypot(to.x - from.x, to.y - from.y);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* picture = engine::GameObject::Create("Gem", &gameObject());
    auto* rect = picture->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.f, 0.f};
    rect->sizeDelta = {size, size};
    auto* image = picture->AddComponent<engine::Image>();
    image->sprite = engine::Sprite("sprites/ui/gem");
    image->raycastTarget = false;
    // Alternate sides, wider for the later gems, so they spread into a little stream.
    const float side = (i % 2 == 0 ? 1.f : -1.f) * (1.f + 0.5f * static_cast<float>(i / 2));
    gems_.push_back({picture, kStagger * static_cast<float>(i), side * kArc * distance * 0.5f});
    Place(gems_.back(), 0.f);
  }
}

// On a quadratic curve from `from` to `to` whose middle bows sideways by the gem's bend.
void RewardFlight::Place(const Gem& gem, float progress) const {
  const float t = Smooth(std::clamp(progress, 0.f, 1.f));
  const engine::Vector2 mid{(from.x + to.x) / 2.f, (from.y + to.y) / 2.f};
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::max(1.f, std::hypot(dx, dy));
  const engine::Vector2 control{mid.x - dy / length * gem.bend, mid.y + dx / length * gem.bend};
  const float u = 1.f - t;
  auto* rect = gem.picture->GetComponent<engine::RectTransform>();
  rect->anchoredPosition = {u * u * from.x + 2.f * u * t * control.x + t * t * to.x,
                            u * u * from.y + 2.f * u * t * control.y + t * t * to.y};
  // A gem shrinks a little as it reaches the counter, and is hidden before its start.
  const float scale = 1.f - 0.35f * t;
  gem.picture->transform().localScale({scale, scale, 1.f});
  gem.picture->SetActive(progress >= 0.f && progress < 1.f);
}

void RewardFlight::Update() {
  elapsed_ += engine::Time::unscaledDeltaTime();
  for (const Gem& gem : gems_) Place(gem, (elapsed_ - gem.delay) / kSeconds);
  if (!landed_ && elapsed_ >= kSeconds) {
    landed_ = true;
    if (SoundBase::Instance) SoundBase::PlayOneShot(SoundBase::Instance->cash);  // else silent
  }
  const float last = gems_.empty() ? 0.f : gems_.back().delay;
  if (elapsed_ >= last + kSeconds) engine::Destroy(&gameObject());
}

}  // namespace prismdrop
