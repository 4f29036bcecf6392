// The boost information panel and the long press and "i" badge that open it.
#include "ui/boost_info.h"

#include "economy/boost_icon.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/graphics/button.h"
#include "level/level_manager.h"

namespace prismdrop {

BoostInfo* BoostInfo::Panel() {
  engine::GameObject* panel = engine::GameObject::Find("CanvasGlobal/BoostInfo");
  return panel ? panel->GetComponent<BoostInfo>() : nullptr;
}

bool BoostInfo::Show(BoostType type) {
  const auto entry = boosts.find(type);
  if (entry == boosts.end()) {
    engine::LogWarning("BoostInfo: no words for the boost ", BoostTypeName(type));
    return false;
  }
  shown_ = type;
  if (icon) icon->sprite = entry->second.icon;
  if (title) title->text = entry->second.name;
  if (words) words->text = entry->second.words;
  gameObject().SetActive(true);
  return true;
}

void BoostInfo::OnEnable() {
  // Reading about a boost in the middle of a level stops the clock, as the pause popup does;
  // closing the panel resumes play.
  LevelManager* lm = LevelManager::THIS.get();
  if (lm && lm->gameStatus() == GameState::Playing) lm->gameStatus(GameState::Pause);
}

void BoostInfoButton::ShowBoostInfo() {
  const BoostIcon* boost = gameObject().GetComponentInParent<BoostIcon>();
  BoostInfo* panel = BoostInfo::Panel();
  if (!boost || !panel) {
    engine::LogWarning("BoostInfo: \"", name(), "\" has no boost icon or no panel to open");
    return;
  }
  panel->Show(boost->type);
}

void BoostInfoButton::Update() {
  const engine::Button* button = GetComponent<engine::Button>();
  if (!button || !button->isPressed()) {
    held_ = 0.f;
    opened_ = false;
    return;
  }
  held_ += engine::Time::unscaledDeltaTime();
  if (opened_ || held_ < holdSeconds) return;
  opened_ = true;
  ShowBoostInfo();
}

}  // namespace prismdrop
