// AI: the hint search of the level screen. While the player is idle it looks for one swap that
// would make a line of three and makes the three pieces play their "tip" animation, again about
// every two seconds while the move stays possible; when the board holds no such swap it asks the
// level engine to reshuffle. One instance, reached through THIS.
#pragma once

#include <vector>

#include "board/hint_search.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"
#include "level/level_manager.h"

namespace prismdrop {

class AI : public engine::Component {
 public:
  static inline engine::Handle<AI> THIS;

  bool gotTip = false;         // a hint was found and is being shown
  bool allowShowTip = false;   // cleared by the level engine while it resolves the board
  int corCount = 0;            // hint displays running
  engine::Vector3 vDirection;  // unit drag direction of the mover (world terms, y up)
  CombineType combineType = CombineType::LShape;
  ItemRef tipItem;  // the piece to be moved (read by the tutorial's hand)

  // Starts a search: after 1 s, while playing on an unblocked board, find a move and show it, or
  // ask for a reshuffle; then search again unless the board is blocked.
  void CheckPossibleCombines();
  // Starts the display of a found hint.
  void showTip(const std::vector<ItemRef>& pieces);
  const std::vector<ItemRef>& GetCombine() const { return nextMoveItems; }
  // The cell at (col, row), unsafe lookup. Note the argument order.
  Square* GetSquare(int row, int col) const;
  // Appends the cell's piece to the found pieces when it has colour `COLOR` (and, for the piece
  // to move, when the cell is not wired).
  void CheckSquare(Square* square, int COLOR, bool moveThis);

  // The board as the search sees it: cell kinds and piece colours.
  static HintBoard Snapshot(const LevelManager& lm);
  // Colours the search walks: the number of plain pictures of a piece on the board.
  static int SearchColours();

  // Seconds before a search looks at the board, and before a found hint is shown.
  static constexpr float kSearchDelay = 1.0f;
  static constexpr float kShowDelay = 1.0f;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine CheckPossibleCombinesCor();
  engine::Routine showTipCor(std::vector<ItemRef> pieces);

  int tipID = 0;
  std::vector<ItemRef> nextMoveItems;
  int maxRows = 0, maxCols = 0;
};

}  // namespace prismdrop
