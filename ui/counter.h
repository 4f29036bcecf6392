// Counter_: a HUD text whose object name selects the number it shows, refreshed every frame:
// "Score", "BestScore", "Limit" (moves, or time as mm:ss turning red in the last 30 seconds with a
// warning sound at most every 30 seconds), "TargetBlocks", "TargetIngr1", "TargetIngr2", "Lifes",
// "Gems", "TargetScore", "Level", "CompleteLevel" and "TargetDescription1" (the level's goal
// sentence). A counter with any other name leaves its text alone.
#pragma once

#include <array>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/text.h"

namespace prismdrop {

class LevelManager;

class Counter_ : public engine::Component {
 public:
  engine::Handle<engine::Text> txt;  // the text on the same object, taken when created
  float lastTime = 0.0f;             // game time of the last time-out warning
  int levelNum = 0;                  // the stored "OpenLevel" when enabled
  int completeNum = 0;               // the level number a "CompleteLevel" counter showed last
  // The goal sentences by level goal: score ("%n" is replaced by the one-star score), blocks,
  // ingredients, collect.
  std::array<std::string, 4> targetDiscriptions = {
      "Score %n points to win", "Clear every jelly block", "Bring the ingredients down",
      "Collect the pieces of the goals"};

  // Colours of the limit label: normal, and in the last 30 seconds of a timed level.
  static constexpr engine::Color kNormalText = engine::Color::white();
  static constexpr engine::Color kNormalOutline{148.0f / 255.0f, 61.0f / 255.0f, 95.0f / 255.0f};
  static constexpr engine::Color kWarningText{216.0f / 255.0f, 0.0f, 0.0f};
  static constexpr engine::Color kWarningOutline = engine::Color::white();

  // The text this counter's name selects now ("" for unknown names).
  std::string Compose();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  std::string LimitText(const LevelManager& lm);
  std::string GoalSentence(const LevelManager& lm) const;
  void SetColours(engine::Color text, engine::Color outline);
  bool known_ = true;  // the object's name is one the counter serves
};

}  // namespace prismdrop
