// Playability checks of a level and its target list.
#include "level/level_checks.h"

#include <algorithm>

bool HasOpenCell(const LevelDefinition& def) {
  return std::any_of(
      def.levelSquaresFile.begin(), def.levelSquaresFile.end(), [](const SquareBlocks& c) {
        if (c.block == SquareTypes::NONE) return false;
        const bool obstacleApplies = c.block == SquareTypes::EMPTY ||
                                     c.block == SquareTypes::BLOCK ||
                                     c.block == SquareTypes::DOUBLEBLOCK;
        return !obstacleApplies || CanGoInto(c.obstacle) || c.obstacle == SquareTypes::NONE;
      });
}

namespace {

bool HasGoal(const std::vector<TargetRecord>& targets, Target type) {
  return std::any_of(targets.begin(), targets.end(),
                     [&](const TargetRecord& t) { return t.type == type; });
}

}  // namespace

std::vector<std::string> CheckLevel(const LevelDefinition& def, const LevelParseResult& parse,
                                    const std::vector<TargetRecord>& targets,
                                    const PictureExists& pictureExists) {
  std::vector<std::string> problems;
  const auto add = [&](std::string p) { problems.push_back(std::move(p)); };
  if (!parse.sawSize) add("no SIZE line");
  if (parse.boardRows != def.maxRows)
    add(std::to_string(parse.boardRows) + " board rows for " + std::to_string(def.maxRows) +
        " rows");
  if (!HasOpenCell(def)) add("no open cell");
  if (def.colorLimit < 3 || def.colorLimit > kPieceColours)
    add("COLOR LIMIT " + std::to_string(def.colorLimit) + " is outside 3 to " +
        std::to_string(kPieceColours));
  if (def.Limit < 1) add("LIMIT gives no moves or seconds");
  if (!(0 < def.star1 && def.star1 <= def.star2 && def.star2 <= def.star3))
    add("STARS must rise: 0 < star1 <= star2 <= star3");
  if (targets.empty()) add("the target list has no goal");
  if (!HasGoal(targets, def.target))
    add(std::string("the target list has no ") + std::string(ToString(def.target)) +
        " goal for this MODE");
  int n = 0;
  for (const TargetRecord& t : targets) {
    const std::string goal = "goal " + std::to_string(++n) + ": ";
    if (pictureExists && !pictureExists(t.icon)) add(goal + "no picture named '" + t.icon + "'");
    if (t.type == Target::COLLECT && (t.color < 0 || t.color >= def.colorLimit))
      add(goal + "colour " + std::to_string(t.color) + " is not in play");
    if (t.type != Target::SCORE && t.targetCount < 1) add(goal + "targetCount must be at least 1");
  }
  const int blocks = CountTargetBlocks(def.levelSquaresFile);
  for (const TargetRecord& t : targets)
    if (t.type == Target::BLOCKS && t.targetCount != blocks)
      add("the BLOCKS goal asks for " + std::to_string(t.targetCount) + " layers, the board has " +
          std::to_string(blocks));
  if (def.target == Target::BLOCKS && blocks == 0) add("a BLOCKS level without block cells");
  if (def.target == Target::INGREDIENT && def.ingrTarget[0] == Ingredients::None &&
      def.ingrTarget[1] == Ingredients::None)
    add("an INGREDIENT level whose COLLECT ITEMS names no ingredient");
  if (def.target == Target::COLLECT && def.collectItems[0] == CollectItems::None &&
      def.collectItems[1] == CollectItems::None)
    add("a COLLECT level whose COLLECT ITEMS names no piece");
  return problems;
}
