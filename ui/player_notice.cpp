// The notice line: its own overlay canvas above the popups, a dark band with the text on it.
#include "ui/player_notice.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"

namespace {

// Above "CanvasGlobal" (10) and every popup on it.
constexpr int kNoticeSortingOrder = 50;

}  // namespace

// Builds the tree root / "Band" / "Text" and records it in live_, so later calls to Show reuse it.
// Show finds the label by the path "Band/Text", so renaming either child here means changing that
// path too.
PlayerNotice* PlayerNotice::Create() {
  engine::GameObject* root = engine::GameObject::Create("Notice");
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kNoticeSortingOrder;
  root->AddComponent<engine::CanvasScaler>()->matchWidthOrHeight = 0.0f;
  engine::GameObject* band = engine::GameObject::Create("Band", root);
  auto* rect = band->AddComponent<engine::RectTransform>();
  rect->anchoredPosition = {0.0f, 120.0f};
  rect->sizeDelta = {500.0f, 110.0f};
  auto* back = band->AddComponent<engine::Image>();
  back->color(engine::Color(0.16f, 0.12f, 0.36f, 0.9f));
  back->raycastTarget = false;  // a notice never catches a finger
  engine::GameObject* label = engine::GameObject::Create("Text", band);
  auto* labelRect = label->AddComponent<engine::RectTransform>();
  // 30 units narrower and 10 lower than the band, so the text keeps a margin inside it.
  labelRect->sizeDelta = {470.0f, 100.0f};
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = 26.0f;
  auto* notice = root->AddComponent<PlayerNotice>();
  live_ = notice;
  return notice;
}

void PlayerNotice::Show(const std::string& text, float seconds) {
  engine::Log("UI: notice \"", text, "\"");
  PlayerNotice* notice = live_ ? live_.get() : Create();
  notice->text_ = text;
  // Replaces the time left rather than adding to it: with 1 second left, a new 3-second notice
  // stays 3 seconds, not 4.
  notice->secondsLeft_ = seconds;
  if (engine::GameObject* label = notice->gameObject().FindChild("Band/Text")) {
    if (auto* shown = label->GetComponent<engine::Text>()) shown->text = text;
  }
  // Needed when the notice is reused, because Update deactivates the object once its time runs
  // out.
  notice->gameObject().SetActive(true);
}

std::string PlayerNotice::CurrentText() {
  if (!live_ || !live_->gameObject().activeInHierarchy()) return "";
  return live_->text_;
}

void PlayerNotice::Update() {
  secondsLeft_ -= engine::Time::unscaledDeltaTime();
  // Zero or negative `seconds` ends the notice at its first Update.
  if (secondsLeft_ > 0.0f) return;
  text_.clear();
  gameObject().SetActive(false);
}

void PlayerNotice::OnDestroy() {
  // Clears the handle only if it still refers to this notice, so destroying an older one leaves
  // its successor registered.
  if (live_.get() == this) live_.reset();
}
