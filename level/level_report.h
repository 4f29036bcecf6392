// The one-line JSON report of a parsed level file, as printed by prismdrop-level.
#pragma once

#include <string>

#include "level/level_definition.h"

namespace prismdrop {

// {"file":…,"ok":true,"target":"COLLECT",…,"targetBlocks":12,"cells":["11 11 21 …",…]}
std::string LevelReportLine(const std::string& file, const LevelDefinition& def);
// {"file":…,"ok":false,"line":7,"error":"…"}
std::string LevelErrorLine(const std::string& file, int line, const std::string& error);
// The cell codes of one layout row, two digits per cell separated by blanks.
std::string LayoutRowText(const LevelDefinition& def, int row);

}  // namespace prismdrop
