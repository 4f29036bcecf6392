// The notice: an overlay canvas above every other, a dark band at the top of the screen with the
// text, hidden once its time is up.
#include "ui/notice.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/image.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"

namespace prismdrop {

namespace {

constexpr const char* kNoticeObject = "Notice";
constexpr int kAboveEveryCanvas = 30000;  // overlay canvases draw in increasing sortingOrder

engine::Text* NoticeText(engine::GameObject& notice) {
  engine::GameObject* label = notice.FindChild("Band/Text");
  return label ? label->GetComponent<engine::Text>() : nullptr;
}

engine::RectTransform& AddRect(engine::GameObject& object, engine::Vector2 anchorMin,
                               engine::Vector2 anchorMax, engine::Vector2 sizeDelta) {
  auto* rect = object.AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->sizeDelta = sizeDelta;
  return *rect;
}

// The notice's objects: "Notice" (canvas) / "Band" (dark panel at the top) / "Text".
engine::GameObject& CreateNotice() {
  engine::GameObject* notice = engine::GameObject::Create(kNoticeObject);
  engine::DontDestroyOnLoad(notice);
  auto* canvas = notice->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kAboveEveryCanvas;
  notice->AddComponent<engine::CanvasScaler>();
  engine::GameObject* band = engine::GameObject::Create("Band", notice);
  AddRect(*band, {0.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, 210.0f}).anchoredPosition = {0.0f, -125.0f};
  auto* image = band->AddComponent<engine::Image>();
  image->color(engine::Color(0.08f, 0.04f, 0.2f, 0.9f));
  image->raycastTarget = false;  // it only tells: a finger reaches the buttons under it
  engine::GameObject* label = engine::GameObject::Create("Text", band);
  AddRect(*label, {0.0f, 0.0f}, {1.0f, 1.0f}, {-32.0f, -16.0f});
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = 21.0f;
  text->color(engine::Color::white());
  notice->AddComponent<Notice>();
  return *notice;
}

}  // namespace

void Notice::Show(std::string_view text) {
  engine::LogWarning("Notice: ", text);
  if (!instance_) instance_ = CreateNotice().GetComponent<Notice>();
  engine::GameObject& notice = instance_->gameObject();
  if (engine::Text* label = NoticeText(notice)) label->text = std::string(text);
  instance_->shownAt_ = engine::Time::unscaledTimeAsDouble();
  notice.SetActive(true);
}

std::string Notice::CurrentText() {
  if (!instance_ || !instance_->gameObject().activeSelf()) return {};
  const engine::Text* label = NoticeText(instance_->gameObject());
  return label ? label->text : std::string();
}

void Notice::Update() {
  if (engine::Time::unscaledTimeAsDouble() - shownAt_ >= kShowSeconds) {
    gameObject().SetActive(false);
  }
}

}  // namespace prismdrop
