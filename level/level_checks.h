// The one check of a level, used wherever a level is read: the game's loader, prismdrop-level
// --all, prismdrop-board and prismdrop-sim. Beyond what the parser refuses it asks for a size line,
// every row, a board on which a line of three can form, a sensible colour count and limit, star
// thresholds, and goals that fit the level's mode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_definition.h"
#include "level/level_file.h"
#include "level/target_list.h"

namespace prismdrop {

// The number of piece colours that have pictures.
inline constexpr int kPieceColours = 6;
// The largest limits a level may give: more moves than anyone plays, an hour of play.
inline constexpr int kMaxLimitMoves = 9999;
inline constexpr int kMaxLimitSeconds = 3600;
// The largest goal count: far beyond any level, small enough that counting never overflows.
inline constexpr int kMaxGoalCount = 1000000;
// The largest star threshold: far beyond any score, small enough for the score bar's percentages.
inline constexpr int kMaxStarScore = 10000000;

// Answers whether a picture of the given name exists.
using PictureExists = std::function<bool(std::string_view)>;

// Every problem found, each a short sentence; empty when the level is fine. `parse` is the result
// of reading the file into `def`; a parse error is the only problem then.
std::vector<std::string> CheckLevel(const LevelDefinition& def, const LevelParseResult& parse,
                                    const std::vector<TargetRecord>& targets,
                                    const PictureExists& pictureExists);
// The checks of the level file alone (board, colours, limit, stars), for a level whose goals are
// made elsewhere (the scenarios of prismdrop-sim); CheckLevel runs them first.
std::vector<std::string> CheckLevelFile(const LevelDefinition& def, const LevelParseResult& parse);
// The problems as one line, joined by "; ".
std::string JoinProblems(const std::vector<std::string>& problems);

// The kind a cell of the layout gets when the board is built: a hole, the obstacle laid over an
// ordinary or block floor, or the floor itself.
SquareTypes LayoutCellKind(const SquareBlocks& cell);
// True when the layout has at least one cell a piece can stand in.
bool HasOpenCell(const LevelDefinition& def);
// True when some swap can ever make a line of three: three cells in a row or column that hold
// pieces, one of which a free piece from outside the three can be swapped into (wired pieces
// cannot be swapped). Without it no match, and so no change to the board, can ever happen.
bool LineCanForm(const LevelDefinition& def);

// The level files among the file names of a Levels folder: the numbers of its N.txt files,
// ascending, and the names that are all digits but too large for a level number (each is an
// error to report).
struct LevelFolder {
  std::vector<int> numbers;
  std::vector<std::string> badNames;
};
LevelFolder ListLevelFiles(const std::vector<std::string>& names);
// The level number written in `digits` (decimal digits only, fitting an int), or nothing.
std::optional<int> LevelNumberFromDigits(std::string_view digits);

}  // namespace prismdrop
