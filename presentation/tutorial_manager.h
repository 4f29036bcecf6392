// TutorialManager: the first level's tutorial. Once level 1 is built and the hint search has found
// a swap, it shows the tutorial panel (which darkens the board and holds the sliding hand) and
// draws the pieces of that swap and their cells above the panel. The player's first touch during
// play ends the tutorial for the rest of the run. Leaving the level untouched (paused and given
// up) only takes the panel away, so that it does not cover the map; it shows again next time.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"
#include "level/level_manager.h"

namespace prismdrop {

class TutorialManager : public engine::Component {
 public:
  std::vector<ItemRef> items;  // the pieces of the hinted swap, farthest from the first one first
  engine::ObjectRef tutorial;  // the tutorial panel (holds the hand)
  engine::ObjectRef text;      // the tutorial text (scene content)
  engine::ObjectRef canvas;    // the panel's canvas (scene content)
  bool showed = false;         // dismissed in this run

  // Drawing orders of a cell's picture and of its piece's picture while the tutorial shows them,
  // and normally.
  static constexpr int kShownCellOrder = 4;
  static constexpr int kShownPieceOrder = 6;
  static constexpr int kNormalCellOrder = 0;
  // The level that teaches the move.
  static constexpr int kTutorialLevel = 1;

  // On level 1, until dismissed: wait for the hint search's move and show the tutorial.
  void CheckNewTarget();
  // Ends the tutorial on level 1 (every touch-down during play calls it).
  void DisableTutorial();
  // Back on the map: stops waiting for a hint and hides the panel; `showed` stays as it is.
  void LeaveLevel();
  // Shows the panel and draws the hinted pieces and their cells above it.
  void ShowStarsTutorial();
  // Every hinted piece still there: its cell's picture gets order num, its own num + 2.
  void ChangeLayerNum(int num);
  // The hinted pieces' positions shifted by (+1, -1, 0).
  std::vector<engine::Vector3> GetItemsPositions() const;
  // The order of `items`, from the piece farthest from the first one to the nearest: the distance
  // of b from the first piece compared with that of a (-1, 0 or 1).
  int SortByDistance(const Item& a, const Item& b) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine WaitForCombine();
  // The hinted pieces and cells back to their normal orders, the panel hidden.
  void HidePanel();
  void SetOrders(int cellOrder, int pieceOrder);

  engine::SubscriptionId onLevelLoaded_ = 0;
  engine::SubscriptionId onStartPlay_ = 0;
  engine::SubscriptionId onMapState_ = 0;
  engine::RoutineHandle waiting_;
};

}  // namespace prismdrop
