// AnimationManager: the level-complete popup's routines, the stars one by one and the score
// counted up in steps of 500.
#include "engine/graphics/text.h"
#include "level/level_manager.h"
#include "ui/animation_manager.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

engine::Routine AnimationManager::MenuComplete() {
  const int stars = LevelManager::Get().stars;
  for (int i = 1; i <= stars; ++i) {
    SetChildActive("Image/Star" + std::to_string(i), true);
    ui::PlayStar(static_cast<std::size_t>(i - 1));
    co_await engine::WaitForSeconds(0.5f);
  }
}

engine::Routine AnimationManager::MenuCompleteScoring() {
  engine::GameObject* label = Child("Image/Score");
  engine::Handle<engine::Text> text = label ? label->GetComponent<engine::Text>() : nullptr;
  if (!text) co_return;
  int shown = 0;
  while (shown <= LevelManager::Score) {
    if (!text) co_return;
    text->text = std::to_string(shown);
    co_await engine::WaitForSeconds(0.00001f);  // in effect one frame per step
    shown += 500;
  }
  if (text) text->text = std::to_string(LevelManager::Score);
}

}  // namespace prismdrop
