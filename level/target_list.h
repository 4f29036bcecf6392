// The target list of a level: its ordered goals as stored in assets/Targets/LevelN.json (format in
// assets/Targets/README.md), read by a pure parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "level/level_types.h"

namespace prismdrop {

// One stored goal. `icon` is the name of the goal's picture (a sprite name); for an ingredient
// goal it is also the picture the ingredient piece shows, so goals and pieces match by name.
struct TargetRecord {
  Target type = Target::SCORE;
  std::string icon;
  int color = 0;        // the piece colour a COLLECT goal counts
  int targetCount = 0;  // how many are needed (SCORE: the score)
  int countCollected = 0;
  bool operator==(const TargetRecord&) const = default;
};

struct TargetListResult {
  bool ok = true;
  std::string error;  // what was wrong, naming the goal (1-based) and field
  std::vector<TargetRecord> targets;
};

TargetListResult ParseTargetList(std::string_view jsonText);

}  // namespace prismdrop
