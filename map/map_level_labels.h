// The two labels inside a level button: its number, read from the button's object name
// ("Level12"), and a picture of the level's goal, read from its level file and target list.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/sprite.h"
#include "level/level_types.h"

namespace prismdrop {

// "Level12" -> 12; nullopt when the rest after removing "Level" is not a decimal number.
std::optional<int> LevelNumberFromName(std::string_view objectName);

// Reads "MODE" (into `tar`) and the first "/" piece of "LIMIT" (into `limitType`) from the
// text of a level file; values that cannot be read leave the fields as they were.
void ReadMapLevelText(std::string_view text, Target& tar, LIMIT& limitType);

// Shows the level number on the Text of its object; the level button is its grandparent.
class MapLevelNumber : public engine::Component {
 protected:
  void Start() override;
};

// Shows the level's goal on the picture of its object (a SpriteRenderer or an Image); the level
// button is its parent.
class MapTargetIcon : public engine::Component {
 public:
  int num = 0;                               // level number
  std::vector<engine::Sprite> targetSprite;  // 0 score, 1 collect, 2 ingredient, 3 blocks, 4 timed
  Target tar = Target::SCORE;
  LIMIT limitType = LIMIT::MOVES;

  // The goal index of the level: from its target list when there is one, else `tar`.
  int GoalIndex() const;

 protected:
  void OnEnable() override;

 private:
  engine::Routine ShowGoal();
  void SetPicture(const engine::Sprite& sprite);
};

}  // namespace prismdrop
