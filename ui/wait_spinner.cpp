// The spinner: an overlay canvas just below the notice's, holding the ring picture, which turns
// while shown.
#include "ui/wait_spinner.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "net/player_wait.h"

namespace prismdrop {

namespace {

constexpr const char* kSpinnerObject = "WaitSpinner";
constexpr int kAbovePanels = 29990;  // above every panel, below the notice
constexpr float kRingSize = 96.0f;   // reference pixels

// Looks both objects up by name on every call, so no pointer is kept that could go stale; null
// until Install() has run.
engine::GameObject* Ring() {
  engine::GameObject* spinner = engine::GameObject::Find(kSpinnerObject);
  return spinner ? spinner->FindChild("Ring") : nullptr;
}

}  // namespace

void WaitSpinner::Install() {
  // The object's name doubles as the installed flag, which holds across scene loads because the
  // object survives them.
  if (engine::GameObject::Find(kSpinnerObject)) return;
  engine::GameObject* spinner = engine::GameObject::Create(kSpinnerObject);
  engine::DontDestroyOnLoad(spinner);
  spinner->AddComponent<engine::Canvas>()->sortingOrder = kAbovePanels;
  spinner->AddComponent<engine::CanvasScaler>();
  engine::GameObject* ring = engine::GameObject::Create("Ring", spinner);
  auto* rect = ring->AddComponent<engine::RectTransform>();
  // With both anchors on one point, sizeDelta is the ring's full size, not an offset from the
  // parent's.
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {kRingSize, kRingSize};
  ring->AddComponent<engine::Image>()->sprite = "sprites/ui/spinner";
  // Hides only the child: the parent carries this component and must stay active for Update() to
  // run and show the ring.
  ring->SetActive(false);
  spinner->AddComponent<WaitSpinner>();
}

bool WaitSpinner::shown() {
  const engine::GameObject* ring = Ring();
  return ring && ring->activeSelf();
}

void WaitSpinner::Update() {
  engine::GameObject* ring = gameObject().FindChild("Ring");
  if (!ring) return;
  // At 0.05 s a frame, a wait 0.25 s old stays hidden and one 0.35 s old shows.
  const bool show = PlayerWait::waiting() &&
                    engine::Time::unscaledTimeAsDouble() - PlayerWait::since() >= kDelaySeconds;
  if (ring->activeSelf() != show) ring->SetActive(show);
  if (!show) return;
  engine::Transform& turn = ring->transform();
  // Subtracting turns it clockwise: a 0.05 s frame takes off 18 degrees.
  turn.localRotation(turn.localRotation() - kDegreesPerSecond * engine::Time::unscaledDeltaTime());
}

}  // namespace prismdrop
