// The score bar.
#include "ui/progress_bar_script.h"

#include <algorithm>

#include "engine/graphics/rect_transform.h"
#include "level/level_links.h"
#include "level/level_manager.h"

void ProgressBarScript::OnEnable() {
  Instance = this;
  slider = GetComponent<engine::Image>();
  maxWidth = 1.0f;
  UpdateDisplay(0.0f);
  PrepareStars();
  // A level file's "STARS" line re-places the marks for the new thresholds.
  LevelManager::initScoreBar = [self = engine::Handle<ProgressBarScript>(this)] {
    if (self) self->InitBar();
  };
  // Every score change fills the bar by the score's share of the three-star score.
  LevelLinks::UpdateScoreBar = [self = engine::Handle<ProgressBarScript>(this)](float fraction) {
    if (self) self->UpdateDisplay(fraction);
  };
}

void ProgressBarScript::OnDisable() {
  if (Instance.get() != this) return;
  LevelManager::initScoreBar = nullptr;
  LevelLinks::UpdateScoreBar = nullptr;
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

void ProgressBarScript::PrepareStars() {
  LevelManager* lm = LevelManager::THIS.get();
  if (!lm) return;
  const auto* rect = GetComponent<engine::RectTransform>();
  const float w = rect ? rect->rect().width : 0.0f;
  const std::array<int, 2> thresholds = {lm->star1, lm->star2};
  for (size_t i = 0; i < thresholds.size(); ++i) {
    if (!stars[i] || lm->star3 <= 0) continue;
    const int percent = thresholds[i] * 100 / lm->star3;  // whole numbers, remainder dropped
    engine::Vector3 p = stars[i]->transform().localPosition();
    p.x = w * static_cast<float>(percent) / 100.0f - w / 2.0f;
    stars[i]->transform().localPosition(p);
  }
  for (const engine::ObjectRef& mark : stars) {
    if (!mark) continue;
    if (engine::Transform* lit = mark->transform().GetChild(0)) lit->gameObject().SetActive(false);
  }
}
