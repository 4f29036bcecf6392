// The level text format: a pure parser from the text of a level file to the level-definition
// fields, with the line and reason of the first error.
//
// Lines are keyed by upper-case words at the very start of the line ("MODE", "SIZE ", "LIMIT",
// "COLOR LIMIT ", "STARS", "COLLECT COUNT ", "COLLECT ITEMS "); any other line is a board row of
// two-digit cell codes (block digit, obstacle digit) separated by blanks. A UTF-8 byte-order mark
// at the start of the text is skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "level/level_definition.h"

namespace prismdrop {

struct LevelParseResult {
  bool ok = true;
  int line = 0;       // 1-based line of the error (0: no line, e.g. a missing file)
  std::string error;  // what was wrong, naming the key or cell token
  bool sawSize = false;
  int boardRows = 0;  // board row lines read
};

// Called while parsing, right after the line that changes them took effect.
struct LevelParseHooks {
  std::function<void()> onSize;   // a "SIZE " line made a new cell table
  std::function<void()> onStars;  // a "STARS" line set new thresholds
};

// Parses `text` into `def`. Each line takes effect as it is read; at the first bad line parsing
// stops and the result names that line, so earlier lines keep their effect.
LevelParseResult ParseLevelText(std::string_view text, LevelDefinition& def,
                                const LevelParseHooks& hooks = {});

// Clears the goal slots a level preparation resets before a file is read.
void ResetGoalSlots(LevelDefinition& def);

}  // namespace prismdrop
