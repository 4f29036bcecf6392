// The level text parser.
#include "level/level_file.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/whole_number.h"

namespace prismdrop {

namespace {

using Error = std::optional<std::string>;

// Trim is the one user of this set. BoardRow splits a row at the space character alone.
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// The result is a view into the caller's characters, so it lives no longer than they do. Text made
// up of blanks alone gives an empty view.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

std::string Quoted(std::string_view s) {
  return "'" + std::string(s) + "'";
}

// A decimal integer with an optional sign and surrounding white space.
Error ReadInt(std::string_view key, std::string_view text, int& out) {
  std::string_view s = Trim(text);
  // One leading plus goes before ParseWholeNumber sees the digits, so "+5" is read from "5". The
  // error text below quotes the trimmed input with its sign still in place.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const std::optional<int> n = engine::ParseWholeNumber<int>(s);
  if (!n) return std::string(key) + ": " + Quoted(Trim(text)) + " is not a whole number";
  // The caller's number changes only on success; after an error it holds what it held before.
  out = *n;
  return std::nullopt;
}

// A "/"-separated list of integers, empty pieces dropped, `min` .. `max` numbers.
Error ReadList(std::string_view key, std::string_view value, std::size_t min, std::size_t max,
               std::vector<int>& out) {
  // Parser hands the same vector to each list key, so numbers of an earlier line must go first.
  out.clear();
  std::size_t start = 0;
  // The bound includes the end of the text, so the piece after a last slash gets its turn. For
  // "0/" the second pass starts at 2, finds an empty piece, drops it and leaves the loop.
  while (start <= value.size()) {
    const auto slash = value.find('/', start);
    const auto piece = value.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Dropping a piece moves the later numbers forward: "/5" yields a single number in slot 0, not
    // a gap followed by 5.
    if (!Trim(piece).empty()) {
      int n = 0;
      if (Error e = ReadInt(key, piece, n)) return e;
      out.push_back(n);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // The count is checked after the drops, so "0/" counts as one number. Callers that pass SIZE_MAX
  // as the maximum accept surplus numbers and leave them unused.
  if (out.size() < min)
    return std::string(key) + " needs " + std::to_string(min) +
           (min == 1 ? " number" : " numbers") + ", found " + std::to_string(out.size());
  if (out.size() > max)
    return std::string(key) + " takes at most " + std::to_string(max) + " numbers, found " +
           std::to_string(out.size());
  return std::nullopt;
}

// The line with every occurrence of the key word removed, trimmed.
std::string_view KeyValue(std::string_view line, std::string_view word, std::string& scratch) {
  // The returned view points into scratch, so it holds only until the next call with the same
  // buffer. The handlers turn it into numbers before that.
  scratch.assign(line);
  // Each erase shortens the text and the search resumes at the cut, which ends the loop as long as
  // word is not empty.
  for (auto at = scratch.find(word); at != std::string::npos; at = scratch.find(word, at))
    scratch.erase(at, word.size());
  return Trim(scratch);
}

// Holds the state of one ParseLevelText call. A handler returns no value on success or the error
// text on failure. The key handlers check their whole line before they write to def, while
// BoardRow stores cell by cell. The buffers scratch and numbers are shared by the handlers, and
// their content means nothing once a line is done.
struct Parser {
  LevelDefinition& def;
  const LevelParseHooks& hooks;
  LevelParseResult result;
  std::string scratch;
  std::vector<int> numbers;

  Error Mode(std::string_view value) {
    int n = 0;
    if (Error e = ReadInt("MODE", value, n)) return e;
    const auto t = TargetFromInt(n);
    if (!t) return "MODE " + std::to_string(n) + " is not a goal kind (0 to 3)";
    def.target = *t;
    return std::nullopt;
  }

  Error Size(std::string_view value) {
    if (Error e = ReadList("SIZE", value, 2, SIZE_MAX, numbers)) return e;
    const int cols = numbers[0], rows = numbers[1];
    // Both sides are checked before anything is stored, so a refused size leaves the old table
    // alone and the product below stays within kMaxBoardSide squared.
    if (cols < 1 || rows < 1 || cols > kMaxBoardSide || rows > kMaxBoardSide)
      return "SIZE " + std::to_string(cols) + "/" + std::to_string(rows) + ": a board has 1 to " +
             std::to_string(kMaxBoardSide) + " columns and rows";
    def.maxCols = cols;
    def.maxRows = rows;
    // A SIZE line replaces the whole table with default cells; those that no row line fills later
    // stay that way.
    def.levelSquaresFile.assign(static_cast<std::size_t>(cols * rows), SquareBlocks{});
    result.sawSize = true;
    // The hook runs last so that it sees the new dimensions and table together. The test is needed
    // because calling an empty std::function throws.
    if (hooks.onSize) hooks.onSize();
    return std::nullopt;
  }

  Error Limit(std::string_view value) {
    if (Error e = ReadList("LIMIT", value, 2, SIZE_MAX, numbers)) return e;
    const auto kind = LimitFromInt(numbers[0]);
    if (!kind)
      return "LIMIT kind " + std::to_string(numbers[0]) + " is neither 0 (moves) nor 1 (seconds)";
    def.limitType = *kind;
    def.Limit = numbers[1];
    return std::nullopt;
  }

  Error ColorLimit(std::string_view value) {
    int n = 0;
    if (Error e = ReadInt("COLOR LIMIT", value, n)) return e;
    if (n < 0) return "COLOR LIMIT " + std::to_string(n) + " is negative";
    def.colorLimit = n;
    return std::nullopt;
  }

  Error Stars(std::string_view value) {
    if (Error e = ReadList("STARS", value, 3, SIZE_MAX, numbers)) return e;
    def.star1 = numbers[0];
    def.star2 = numbers[1];
    def.star3 = numbers[2];
    if (hooks.onStars) hooks.onStars();
    return std::nullopt;
  }

  Error CollectCount(std::string_view value) {
    if (Error e = ReadList("COLLECT COUNT", value, 1, 2, numbers)) return e;
    // The maximum of 2 given to ReadList keeps the index inside the slots. With one number the
    // second slot keeps its earlier value.
    for (std::size_t i = 0; i < numbers.size(); ++i) def.ingrCountTarget[i] = numbers[i];
    return std::nullopt;
  }

  // The goal kind held in def at this moment decides what the numbers mean, so MODE has to come
  // before this line unless the kind carried over is the right one. Under the other goal kinds the
  // numbers must still parse, but they are neither range-checked nor stored.
  Error CollectItemsLine(std::string_view value) {
    if (Error e = ReadList("COLLECT ITEMS", value, 1, 2, numbers)) return e;
    // Check every number before storing any, so a bad second slot leaves the first untouched.
    for (int n : numbers) {
      if (def.target == Target::COLLECT && !CollectItemsFromInt(n))
        return "COLLECT ITEMS " + std::to_string(n) + " is not a piece kind (0 to 6)";
      if (def.target == Target::INGREDIENT && !IngredientsFromInt(n))
        return "COLLECT ITEMS " + std::to_string(n) + " is not an ingredient (0 to 2)";
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // The dereference relies on the loop above, which has turned away numbers without a matching
      // kind.
      if (def.target == Target::COLLECT) def.collectItems[i] = *CollectItemsFromInt(numbers[i]);
      if (def.target == Target::INGREDIENT) def.ingrTarget[i] = *IngredientsFromInt(numbers[i]);
    }
    return std::nullopt;
  }

  Error Digit(std::string_view token, char ch, SquareTypes& out) {
    // A non-digit such as 'a' and a digit without a cell kind such as '9' get different messages.
    if (ch < '0' || ch > '9')
      return "cell " + Quoted(token) + ": " + Quoted({&ch, 1}) + " is not a digit";
    const auto type = SquareTypeFromDigit(ch - '0');
    if (!type)
      return "cell " + Quoted(token) + ": " + Quoted({&ch, 1}) + " is not a cell kind (0 to 7)";
    out = *type;
    return std::nullopt;
  }

  // Fills cells from the start of this line's own row. A short line leaves the rest of its row as
  // it was; a long one runs on into the next row, and the next row line then overwrites those
  // cells.
  Error BoardRow(std::string_view line) {
    const std::size_t capacity = def.levelSquaresFile.size();
    // With 9 columns and two rows already read, this line starts at cell 18. The count begins at 0
    // in each parse, so a file without SIZE writes over the kept table from the top.
    std::size_t index =
        static_cast<std::size_t>(def.maxCols) * static_cast<std::size_t>(result.boardRows);
    std::size_t start = 0;
    while (start < line.size()) {
      auto end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      const std::string_view token = line.substr(start, end - start);
      // After the last token this lands one past the end, which stops the loop.
      start = end + 1;
      // Runs of spaces and a trailing space give empty tokens, which are no cells.
      if (token.empty()) continue;
      if (token.size() < 2) return "cell " + Quoted(token) + " is shorter than two characters";
      if (index >= capacity)
        return "more cells than the " + std::to_string(def.maxCols) + "x" +
               std::to_string(def.maxRows) + " board holds";
      SquareBlocks cell;
      if (Error e = Digit(token, token[0], cell.block)) return e;
      if (Error e = Digit(token, token[1], cell.obstacle)) return e;
      // The cell is stored once both digits are decoded, so a bad token leaves its slot unchanged
      // while the cells before it stay written.
      def.levelSquaresFile[index++] = cell;
    }
    ++result.boardRows;
    return std::nullopt;
  }

  // Keys match at the first character, so "COLOR LIMIT 5" does not fall into the LIMIT branch.
  // Where the key includes its blank, the blank is required: "SIZE9/9" becomes a board row and
  // fails at 'S', while "MODE1" still reads as mode 1.
  Error Line(std::string_view line) {
    if (line.starts_with("MODE")) return Mode(KeyValue(line, "MODE", scratch));
    if (line.starts_with("SIZE ")) return Size(KeyValue(line, "SIZE", scratch));
    if (line.starts_with("LIMIT")) return Limit(KeyValue(line, "LIMIT", scratch));
    if (line.starts_with("COLOR LIMIT ")) return ColorLimit(KeyValue(line, "COLOR LIMIT", scratch));
    if (line.starts_with("STARS")) return Stars(KeyValue(line, "STARS", scratch));
    if (line.starts_with("COLLECT COUNT "))
      return CollectCount(KeyValue(line, "COLLECT COUNT", scratch));
    if (line.starts_with("COLLECT ITEMS "))
      return CollectItemsLine(KeyValue(line, "COLLECT ITEMS", scratch));
    return BoardRow(line);
  }
};

}  // namespace

LevelParseResult ParseLevelText(std::string_view text, LevelDefinition& def,
                                const LevelParseHooks& hooks) {
  Parser parser{def, hooks, {}, {}, {}};
  // Editors on some systems start a UTF-8 file with a byte-order mark; it is not part of line 1.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int lineNumber = 0;
  std::size_t start = 0;
  // Text that ends in a line feed gets one more pass with an empty line, which leaves the loop
  // below.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // A carriage return of a Windows line end is not part of the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Empty lines are counted in lineNumber before they are skipped, so errors point at the line
    // an editor shows. They do not advance the board row.
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    if (Error e = parser.Line(line)) {
      parser.result.ok = false;
      parser.result.line = lineNumber;
      parser.result.error = std::move(*e);
      return parser.result;
    }
    if (end == text.size()) break;
  }
  return parser.result;
}

// ParseLevelText starts from whatever def holds, so without this call a level that fills one slot
// would keep the other slot of the level before. The goal kind, limits, stars and cells are not
// touched.
void ResetGoalSlots(LevelDefinition& def) {
  def.ingrCountTarget = {0, 0};
  def.collectItems = {CollectItems::None, CollectItems::None};
  def.ingrTarget = {Ingredients::None, Ingredients::None};
}

// Uses the same row-by-row order as BoardRow: with 4 columns, column 1 of row 1 is cell 5. The
// pointer leads into the table and must not be kept across a SIZE line, which refills it.
const SquareBlocks* LevelDefinition::LayoutAt(int col, int row) const {
  if (col < 0 || row < 0 || col >= maxCols || row >= maxRows) return nullptr;
  const auto i = static_cast<std::size_t>(row * maxCols + col);
  // Covers a table that holds fewer cells than the dimensions promise.
  return i < levelSquaresFile.size() ? &levelSquaresFile[i] : nullptr;
}

// Looks at the block digit alone; an obstacle on the cell adds nothing.
int CountTargetBlocks(const std::vector<SquareBlocks>& layout) {
  int count = 0;
  for (const SquareBlocks& cell : layout) {
    if (cell.block == SquareTypes::BLOCK) count += 1;
    if (cell.block == SquareTypes::DOUBLEBLOCK) count += 2;
  }
  return count;
}

}  // namespace prismdrop
