// The score bar.
#include "ui/progress_bar_script.h"

#include <algorithm>

#include "engine/core/check.h"
#include "engine/graphics/rect_transform.h"
#include "level/level_manager.h"

namespace prismdrop {

void ProgressBarScript::OnEnable() {
  if (ProgressBarScript* previous = Instance.get()) LevelListeners::Remove(*previous);
  Instance = this;
  slider = GetComponent<engine::Image>();
  maxWidth = 1.0f;
  UpdateDisplay(0.0f);
  PrepareStars();
  LevelListeners::Add(*this, *this);
}

void ProgressBarScript::OnDisable() {
  if (Instance.get() != this) return;
  LevelListeners::Remove(*this);
}

float ProgressBarScript::fill() const {
  return slider ? slider->fillAmount : 0.0f;
}

void ProgressBarScript::UpdateDisplay(float x) {
  if (slider) slider->fillAmount = std::min(x * maxWidth, maxWidth);
}

void ProgressBarScript::InitBar() {
  UpdateDisplay(0.0f);
  PrepareStars();
}

void ProgressBarScript::AddValue(float x) {
  UpdateDisplay(fill() / maxWidth + x);
}

bool ProgressBarScript::IsFull() {
  if (fill() < maxWidth) return false;
  UpdateDisplay(0.0f);
  return true;
}

namespace {

float BarWidth(const engine::RectTransform* rect) {
  if (!rect) return 0.0f;
  const bool fixedSize = rect->anchorMin.x == rect->anchorMax.x;
  return fixedSize ? rect->sizeDelta.x : rect->rect().width;
}

}  // namespace

void ProgressBarScript::PrepareStars() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm != nullptr);  // the level engine asks for the bar's stars
  const auto* rect = GetComponent<engine::RectTransform>();
  // The bar's width from its own size: on the first level of a run the bar is prepared before
  // its canvas was ever laid out, and the rectangle of the last layout is still the default.
  const float w = BarWidth(rect);
  const std::array<int, 2> thresholds = {lm->star1, lm->star2};
  for (size_t i = 0; i < thresholds.size(); ++i) {
    if (!stars[i] || lm->star3 <= 0) continue;
    const int percent = thresholds[i] * 100 / lm->star3;  // whole numbers, remainder dropped
    const float x = w * static_cast<float>(percent) / 100.0f - w / 2.0f;
    engine::Vector3 p = stars[i]->transform().localPosition();
    p.x = x;
    stars[i]->transform().localPosition(p);
    // A mark not laid out yet would be put back at its anchored position by its first layout.
    if (auto* markRect = stars[i]->GetComponent<engine::RectTransform>())
      markRect->anchoredPosition.x = x;
  }
  for (const engine::ObjectRef& mark : stars) {
    if (!mark) continue;
    if (engine::Transform* lit = mark->transform().GetChild(0)) lit->gameObject().SetActive(false);
  }
}

}  // namespace prismdrop
