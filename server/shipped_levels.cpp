// Reading the shipped levels' star scores and judging stage results by them.
#include "server/shipped_levels.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "level/level_file.h"

namespace prismdrop::server {

// Builds a table of star thresholds from numbered level texts and judges reported stage results
// against it. LoadShippedLevels hands a file reader to ReadShippedLevels, which parses one text
// after another until a number has none; JudgeStageResult then checks the stage, the playing order
// and the stars in that turn. Stages count from 1 but the table from 0, so the stage is
// range-checked before it becomes an index.
uint32_t ShippedLevels::StarsEarned(uint32_t stage, uint32_t score) const {
  if (stage < 1 || stage > count()) return 0;
  uint32_t stars = 0;
  for (uint32_t threshold : star_scores[stage - 1]) {
    if (score >= threshold) ++stars;
  }
  return stars;
}

ShippedLevels ReadShippedLevels(const LevelTexts& texts, const std::string& where) {
  ShippedLevels levels;
  // One definition carried from level to level, as the game does: a key a file leaves out keeps
  // the previous level's value.
  LevelDefinition definition;
  for (uint32_t number = 1;; ++number) {
    const std::optional<std::string> text = texts(number);
    if (!text) break;
    const std::string name = where + ": level " + std::to_string(number);
    const LevelParseResult parsed = ParseLevelText(*text, definition);
    if (!parsed.ok) {
      throw std::runtime_error(name + " line " + std::to_string(parsed.line) + ": " + parsed.error);
    }
    const std::array<int, 3> thresholds{definition.star1, definition.star2, definition.star3};
    std::array<uint32_t, 3> scores{};
    for (size_t k = 0; k < thresholds.size(); ++k) {
      // The parsed values are signed. Without this check the cast below would turn -1 into
      // 4294967295, a threshold almost no score could reach.
      if (thresholds[k] < 0) throw std::runtime_error(name + ": STARS holds a negative score");
      scores[k] = static_cast<uint32_t>(thresholds[k]);
    }
    levels.star_scores.push_back(scores);
  }
  if (levels.star_scores.empty()) throw std::runtime_error(where + " has no level 1");
  return levels;
}

ShippedLevels LoadShippedLevels(const std::string& folder) {
  // Borrowing the folder by reference is enough, because ReadShippedLevels calls the reader only
  // while it runs and does not keep it.
  const auto read = [&folder](uint32_t number) -> std::optional<std::string> {
    std::ifstream file(std::filesystem::path(folder) / (std::to_string(number) + ".txt"),
                       std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  return ReadShippedLevels(read, "levels folder " + folder);
}

StageVerdict JudgeStageResult(const ShippedLevels& levels, uint32_t stage, uint32_t score,
                              uint32_t stars, bool previous_cleared) {
  if (stage < 1 || stage > levels.count()) return StageVerdict::kNoSuchLevel;
  if (stage > 1 && !previous_cleared) return StageVerdict::kNotOpen;
  // Only an excess is refused. With thresholds 100/200/300 a score of 250 earns 2 stars, so claims
  // of 0, 1 or 2 pass and 3 does not.
  if (stars > levels.StarsEarned(stage, score)) return StageVerdict::kTooManyStars;
  return StageVerdict::kAccepted;
}

const char* StageVerdictText(StageVerdict verdict) {
  switch (verdict) {
    case StageVerdict::kAccepted:
      return "accepted";
    case StageVerdict::kNoSuchLevel:
      return "no such level";
    case StageVerdict::kNotOpen:
      return "level not open yet";
    case StageVerdict::kTooManyStars:
      return "more stars than the score earns";
  }
  return "refused";
}

}  // namespace prismdrop::server
