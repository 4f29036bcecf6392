// JSON report lines of prismdrop-level.
#include "level/level_report.h"

#include <nlohmann/json.hpp>

namespace prismdrop {

using nlohmann::ordered_json;

namespace {
// The -1 indent keeps the report on one line, and non-ASCII text stays as UTF-8. With the replace
// handler, invalid UTF-8 in a file name or error text becomes U+FFFD, where the default handler
// would throw.
std::string Dump(const ordered_json& j) {
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}
}  // namespace

std::string LayoutRowText(const LevelDefinition& def, int row) {
  std::string out;
  for (int col = 0; col < def.maxCols; ++col) {
    const SquareBlocks* cell = def.LayoutAt(col, row);
    // A missing cell ends the row early, so the text can hold fewer than maxCols codes.
    if (!cell) break;
    if (col > 0) out += ' ';
    // Each enum value must lie in 0 to 9 to stay one digit: block 1 with obstacle 7 gives "17".
    out += static_cast<char>('0' + static_cast<int>(cell->block));
    out += static_cast<char>('0' + static_cast<int>(cell->obstacle));
  }
  return out;
}

std::string LevelReportLine(const std::string& file, const LevelDefinition& def) {
  // ordered_json keeps insertion order, so the order of these assignments is the order of the
  // printed fields.
  ordered_json j;
  j["file"] = file;
  j["ok"] = true;
  j["target"] = ToString(def.target);
  j["maxCols"] = def.maxCols;
  j["maxRows"] = def.maxRows;
  j["limitType"] = ToString(def.limitType);
  j["Limit"] = def.Limit;
  j["colorLimit"] = def.colorLimit;
  j["star1"] = def.star1;
  j["star2"] = def.star2;
  j["star3"] = def.star3;
  j["ingrCountTarget"] = {def.ingrCountTarget[0], def.ingrCountTarget[1]};
  j["collectItems"] = {ToString(def.collectItems[0]), ToString(def.collectItems[1])};
  j["ingrTarget"] = {ToString(def.ingrTarget[0]), ToString(def.ingrTarget[1])};
  j["targetBlocks"] = CountTargetBlocks(def.levelSquaresFile);
  ordered_json cells = ordered_json::array();
  for (int row = 0; row < def.maxRows; ++row) cells.push_back(LayoutRowText(def, row));
  j["cells"] = cells;
  return Dump(j);
}

std::string LevelErrorLine(const std::string& file, int line, const std::string& error) {
  ordered_json j;
  j["file"] = file;
  j["ok"] = false;
  j["line"] = line;
  j["error"] = error;
  return Dump(j);
}

}  // namespace prismdrop
