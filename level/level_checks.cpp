// Playability checks of a level and its target list.
#include "level/level_checks.h"

#include <algorithm>
#include <array>

#include "board/board_geometry.h"
#include "engine/core/whole_number.h"

namespace prismdrop {

// Decides by the floor first: the obstacle counts only over an EMPTY, BLOCK or DOUBLEBLOCK floor.
// A hole stays a hole whatever obstacle it names, and any other floor code becomes EMPTY and drops
// its obstacle. A BLOCK floor under WIREBLOCK therefore gives WIREBLOCK.
SquareTypes LayoutCellKind(const SquareBlocks& cell) {
  switch (cell.block) {
    case SquareTypes::NONE:
      return SquareTypes::NONE;
    case SquareTypes::EMPTY:
    case SquareTypes::BLOCK:
    case SquareTypes::DOUBLEBLOCK:
      switch (cell.obstacle) {
        case SquareTypes::WIREBLOCK:
        case SquareTypes::SOLIDBLOCK:
        case SquareTypes::UNDESTROYABLE:
        case SquareTypes::THRIVING:
          return cell.obstacle;
        default:
          // Both block floors come out as BLOCK, so the number of layers is lost here; code that
          // needs it must read the raw layout, as CheckGoals does through CountTargetBlocks.
          return cell.block == SquareTypes::EMPTY ? SquareTypes::EMPTY : SquareTypes::BLOCK;
      }
    default:
      return SquareTypes::EMPTY;  // the other floor codes make an ordinary cell
  }
}

// Asks about the built kind rather than the raw floor code, so an obstacle that keeps pieces out
// closes its cell. An empty table has no open cell.
bool HasOpenCell(const LevelDefinition& def) {
  return std::any_of(def.levelSquaresFile.begin(), def.levelSquaresFile.end(),
                     [](const SquareBlocks& c) { return CanGoInto(LayoutCellKind(c)); });
}

namespace {

// Answers questions about cells by position. It keeps only a reference, so the definition must
// outlive the view.
struct LayoutView {
  const LevelDefinition& def;

  // A position outside the table reads as a hole, which lets the line search step past the edges
  // without bounds checks of its own.
  SquareTypes Kind(CellPos p) const {
    const SquareBlocks* cell = def.LayoutAt(p.col, p.row);
    return cell ? LayoutCellKind(*cell) : SquareTypes::NONE;
  }
  bool HoldsPiece(CellPos p) const { return CanGoInto(Kind(p)); }
  // A wired cell holds a piece that cannot be swapped, so it may be part of a line but can neither
  // feed one nor be fed.
  bool Swappable(CellPos p) const { return HoldsPiece(p) && Kind(p) != SquareTypes::WIREBLOCK; }
};

constexpr std::array<CellPos, 4> kSteps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// A free piece of the three cells `line` has a free neighbour outside them to swap with.
bool FedFromOutside(const LayoutView& view, const std::array<CellPos, 3>& line) {
  // Both ends of the swap must be free, the cell in the line and its neighbour. For the line
  // (0,0), (1,0), (2,0), a free cell at (1,1) is enough if (1,0) is free too.
  for (const CellPos& p : line) {
    if (!view.Swappable(p)) continue;
    for (const CellPos& step : kSteps) {
      const CellPos q{p.col + step.col, p.row + step.row};
      // Neighbours within the line are left out, since trading two of the three pieces brings no
      // new one in.
      if (std::find(line.begin(), line.end(), q) == line.end() && view.Swappable(q)) return true;
    }
  }
  return false;
}

}  // namespace

// Tries each cell as the left or top end of a run of three and stops at the first run that can be
// fed. It looks at cell kinds only, not at the colours that will stand there.
bool LineCanForm(const LevelDefinition& def) {
  const LayoutView view{def};
  for (int row = 0; row < def.maxRows; ++row) {
    for (int col = 0; col < def.maxCols; ++col) {
      // Right and down are enough, because a run is met from its first cell. A run from column 7
      // of a 9-wide board would need column 9, which reads as a hole and fails.
      for (const CellPos& axis : {CellPos{1, 0}, CellPos{0, 1}}) {
        const std::array<CellPos, 3> line{{{col, row},
                                           {col + axis.col, row + axis.row},
                                           {col + 2 * axis.col, row + 2 * axis.row}}};
        if (std::all_of(line.begin(), line.end(), [&](CellPos p) { return view.HoldsPiece(p); }) &&
            FedFromOutside(view, line))
          return true;
      }
    }
  }
  return false;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string joined;
  for (const std::string& p : problems) joined += (joined.empty() ? "" : "; ") + p;
  return joined;
}

namespace {

bool HasGoal(const std::vector<TargetRecord>& targets, Target type) {
  return std::any_of(targets.begin(), targets.end(),
                     [&](const TargetRecord& t) { return t.type == type; });
}

using Problems = std::vector<std::string>;

void CheckBoard(const LevelDefinition& def, const LevelParseResult& parse, Problems& problems) {
  // A size that the file leaves out keeps its earlier value in the definition, so only the parse
  // result can tell that the line was absent.
  if (!parse.sawSize) problems.push_back("no SIZE line");
  if (parse.boardRows != def.maxRows)
    problems.push_back(std::to_string(parse.boardRows) + " board rows for " +
                       std::to_string(def.maxRows) + " rows");
  // Without an open cell no line can form either, so only the more basic problem is reported.
  if (!HasOpenCell(def))
    problems.push_back("no open cell");
  else if (!LineCanForm(def))
    problems.push_back("no line of three can ever form on this board");
}

void CheckNumbers(const LevelDefinition& def, Problems& problems) {
  if (def.colorLimit < 3 || def.colorLimit > kPieceColours)
    problems.push_back("COLOR LIMIT " + std::to_string(def.colorLimit) + " is outside 3 to " +
                       std::to_string(kPieceColours));
  const bool moves = def.limitType == LIMIT::MOVES;
  // The cap follows the limit kind: a limit of 5000 passes as moves but is too large as seconds.
  const int maxLimit = moves ? kMaxLimitMoves : kMaxLimitSeconds;
  if (def.Limit < 1) problems.push_back("LIMIT gives no moves or seconds");
  if (def.Limit > maxLimit)
    problems.push_back("LIMIT " + std::to_string(def.Limit) + (moves ? " moves" : " seconds") +
                       " is more than " + std::to_string(maxLimit));
  // Equal thresholds are allowed but zero is not: 100, 100, 300 passes and 0, 100, 200 fails.
  if (!(0 < def.star1 && def.star1 <= def.star2 && def.star2 <= def.star3))
    problems.push_back("STARS must rise: 0 < star1 <= star2 <= star3");
  // Checking the last threshold is enough, since the rising order above makes it the largest.
  if (def.star3 > kMaxStarScore)
    problems.push_back("STARS " + std::to_string(def.star3) + " is more than " +
                       std::to_string(kMaxStarScore));
  for (const int count : def.ingrCountTarget)
    if (count < 0 || count > kMaxGoalCount)
      problems.push_back("COLLECT COUNT " + std::to_string(count) + " is outside 0 to " +
                         std::to_string(kMaxGoalCount));
}

// The checks are independent, so one goal can add several problems. The goals are judged against
// the definition's mode, colour limit and layout.
void CheckGoals(const LevelDefinition& def, const std::vector<TargetRecord>& targets,
                const PictureExists& pictureExists, Problems& problems) {
  const auto add = [&](std::string p) { problems.push_back(std::move(p)); };
  if (targets.empty()) add("the target list has no goal");
  if (!HasGoal(targets, def.target))
    add(std::string("the target list has no ") + std::string(ToString(def.target)) +
        " goal for this MODE");
  int n = 0;
  for (const TargetRecord& t : targets) {
    const std::string goal = "goal " + std::to_string(++n) + ": ";
    // An empty pictureExists turns the picture check off.
    if (pictureExists && !pictureExists(t.icon)) add(goal + "no picture named '" + t.icon + "'");
    // Colours count from 0, so with a colour limit of 5 the last one in play is 4.
    if (t.type == Target::COLLECT && (t.color < 0 || t.color >= def.colorLimit))
      add(goal + "colour " + std::to_string(t.color) + " is not in play");
    // A SCORE goal may have a count of 0; the other kinds need at least 1.
    if (t.type != Target::SCORE && t.targetCount < 1) add(goal + "targetCount must be at least 1");
    if (t.type == Target::SCORE && t.targetCount < 0) add(goal + "targetCount is negative");
    if (t.targetCount > kMaxGoalCount)
      add(goal + "targetCount " + std::to_string(t.targetCount) + " is more than " +
          std::to_string(kMaxGoalCount));
  }
  // Counts layers, not cells: one BLOCK and two DOUBLEBLOCK cells make 5, and a BLOCKS goal must
  // ask for exactly that.
  const int blocks = CountTargetBlocks(def.levelSquaresFile);
  for (const TargetRecord& t : targets)
    if (t.type == Target::BLOCKS && t.targetCount != blocks)
      add("the BLOCKS goal asks for " + std::to_string(t.targetCount) + " layers, the board has " +
          std::to_string(blocks));
  if (def.target == Target::BLOCKS && blocks == 0) add("a BLOCKS level without block cells");
  // One named ingredient is enough; the level is refused only when both slots are None.
  if (def.target == Target::INGREDIENT && def.ingrTarget[0] == Ingredients::None &&
      def.ingrTarget[1] == Ingredients::None)
    add("an INGREDIENT level whose COLLECT ITEMS names no ingredient");
  if (def.target == Target::COLLECT && def.collectItems[0] == CollectItems::None &&
      def.collectItems[1] == CollectItems::None)
    add("a COLLECT level whose COLLECT ITEMS names no piece");
}

}  // namespace

std::vector<std::string> CheckLevelFile(const LevelDefinition& def, const LevelParseResult& parse) {
  if (!parse.ok) {
    // A line number of 0 or less means the error belongs to no line, so the prefix is dropped.
    const std::string where = parse.line > 0 ? "line " + std::to_string(parse.line) + ": " : "";
    return {where + parse.error};
  }
  Problems problems;
  CheckBoard(def, parse, problems);
  CheckNumbers(def, problems);
  return problems;
}

std::vector<std::string> CheckLevel(const LevelDefinition& def, const LevelParseResult& parse,
                                    const std::vector<TargetRecord>& targets,
                                    const PictureExists& pictureExists) {
  Problems problems = CheckLevelFile(def, parse);
  // Goals are skipped after a parse error, which keeps that error the only entry in the list.
  if (parse.ok) CheckGoals(def, targets, pictureExists, problems);
  return problems;
}

std::optional<int> LevelNumberFromDigits(std::string_view digits) {
  // The digit test turns away signs and spaces before the conversion, leaving size as the
  // remaining reason to fail. Empty text needs its own test because the search finds nothing wrong
  // in it.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return engine::ParseWholeNumber<int>(digits);
}

LevelFolder ListLevelFiles(const std::vector<std::string>& names) {
  LevelFolder folder;
  for (const std::string& name : names) {
    if (!name.ends_with(".txt")) continue;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    // Names that are not all digits are passed over silently, so "notes.txt" is no error. "12.txt"
    // gives 12, while "99999999999.txt" does not fit an int and lands in badNames.
    if (stem.empty() || stem.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (const auto n = LevelNumberFromDigits(stem))
      folder.numbers.push_back(*n);
    else
      folder.badNames.push_back(name);
  }
  // Sorted as numbers, so 10 follows 9; the bad names are sorted as text.
  std::sort(folder.numbers.begin(), folder.numbers.end());
  std::sort(folder.badNames.begin(), folder.badNames.end());
  return folder;
}

}  // namespace prismdrop
