// The levels the game ships, as the server needs them to judge stage results: how many there are
// and the score each star takes. Read from the game's own level files with the game's parser,
// so a level added to the folder needs no change here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace prismdrop::server {

struct ShippedLevels {
  // Scores for one, two and three stars of level n at index n - 1.
  std::vector<std::array<uint32_t, 3>> star_scores;

  uint32_t count() const { return static_cast<uint32_t>(star_scores.size()); }
  // Stars `score` earns on `stage` (1 ... count()) by its thresholds.
  uint32_t StarsEarned(uint32_t stage, uint32_t score) const;
};

// The text of level `number`'s file, or nullopt when there is none.
using LevelTexts = std::function<std::optional<std::string>(uint32_t number)>;

// Reads levels 1, 2 ... from `texts` up to the first number without a file, the way the map
// offers them. Throws std::runtime_error naming the level (in `where`) and line of a level that
// does not parse, or `where` when it has no level 1.
ShippedLevels ReadShippedLevels(const LevelTexts& texts, const std::string& where);
// The same for "1.txt", "2.txt" ... in `folder`.
ShippedLevels LoadShippedLevels(const std::string& folder);

enum class StageVerdict {
  kAccepted,
  kNoSuchLevel,   // 0 or beyond the last shipped level
  kNotOpen,       // the level before has no star yet
  kTooManyStars,  // more stars than the score earns
};

// Judges a result. `previous_cleared` tells whether the level before `stage` has at least one
// star on the server (level 1 is always open).
StageVerdict JudgeStageResult(const ShippedLevels& levels, uint32_t stage, uint32_t score,
                              uint32_t stars, bool previous_cleared);

const char* StageVerdictText(StageVerdict verdict);

}  // namespace prismdrop::server
