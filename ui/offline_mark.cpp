// The offline mark: an overlay canvas with one small text in the top left corner.
#include "ui/offline_mark.h"

#include "engine/core/game_object.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"
#include "level/level_manager.h"
#include "session/offline_session.h"

namespace prismdrop {

namespace {

constexpr const char* kMarkObject = "Mark";
constexpr int kAboveTheMapCanvases = 100;

}  // namespace

void OfflineMark::Awake() {
  auto* canvas = gameObject().AddComponent<engine::Canvas>();
  canvas->sortingOrder = kAboveTheMapCanvases;
  gameObject().AddComponent<engine::CanvasScaler>();
  engine::GameObject* mark = engine::GameObject::Create(kMarkObject, &gameObject());
  auto* rect = mark->AddComponent<engine::RectTransform>();
  rect->anchorMin = {0.0f, 1.0f};
  rect->anchorMax = {0.0f, 1.0f};
  rect->sizeDelta = {160.0f, 40.0f};
  rect->anchoredPosition = {95.0f, -30.0f};
  auto* text = mark->AddComponent<engine::Text>();
  text->text = kText;
  text->fontSize = 20.0f;
  text->color(engine::Color(1.0f, 0.85f, 0.4f, 1.0f));
  mark->SetActive(false);
}

void OfflineMark::Update() {
  engine::GameObject* mark = gameObject().FindChild(kMarkObject);
  if (!mark) return;
  // No level engine: nothing is being played (the session's start shows the map alone).
  const bool onMap = !LevelManager::THIS || LevelManager::THIS->gameStatus() == GameState::Map;
  const bool wanted = OfflineSession::active() && onMap;
  if (mark->activeSelf() != wanted) mark->SetActive(wanted);
}

bool OfflineMark::shown() const {
  const engine::GameObject* mark = gameObject().FindChild(kMarkObject);
  return mark && mark->activeSelf();
}

}  // namespace prismdrop
