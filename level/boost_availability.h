// Whether an in-level boost can act on the board being played, and if not, the short reason its
// icon gives on a tap. The rules follow what each boost does: the bomb needs a piece it may blow
// up (neither a colour bomb nor an ingredient), the colour change a plain piece to repaint, the
// free swap two neighbouring pieces that may trade places; extra moves or seconds always add to
// the limit.
#pragma once

#include <string>

#include "common/boost_type.h"
#include "level/level_manager.h"

namespace prismdrop {

// The reason `boost` cannot act on `lm`'s board now ("" when it can). Kinds that are not in-level
// boosts, and any kind before a board is built, answer "".
std::string InLevelBoostUnavailable(const LevelManager& lm, BoostType boost);

}  // namespace prismdrop
