// Square: one cell of the board. It knows its position and kind, holds its piece and the stack of
// block and obstacle layers over it, makes new pieces, takes hits that strip layers (chipping the
// solid and thriving obstacles next to it), moves its piece down through holes, and finds the
// runs of same-coloured pieces through itself.
#pragma once

#include <vector>

#include "board/board_types.h"
#include "board/run_search.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "level/level_manager.h"

namespace prismdrop {

class Square : public engine::Component {
 public:
  ItemRef item;  // the piece standing in the cell, or none
  int row = 0;
  int col = 0;
  SquareTypes type = SquareTypes::EMPTY;
  std::vector<engine::ObjectRef> block;  // layers, bottom first; the count is the hits left
  int ccc = 0;                           // match-search visits, for inspection

  // Adjacent cells through the level engine's lookup: nothing beyond the edge, or with `safe`
  // the clamped position (the cell itself at an edge).
  Square* GetNeighborLeft(bool safe = false) const;
  Square* GetNeighborRight(bool safe = false) const;
  Square* GetNeighborTop(bool safe = false) const;
  Square* GetNeighborBottom(bool safe = false) const;
  // The existing neighbours, in the order bottom, top, left, right.
  std::vector<Square*> GetAllNeghbors() const;

  bool IsNone() const { return type == SquareTypes::NONE; }
  bool CanGoInto() const { return prismdrop::CanGoInto(type); }
  bool CanGoOut() const { return prismdrop::CanGoOut(type); }
  bool IsHaveDestroybleObstacle() const { return prismdrop::IsHaveDestroybleObstacle(type); }
  // A solid, indestructible or thriving cell in this column from this row up to row 0.
  bool IsHaveSolidAbove() const;

  // Makes a new piece in the cell (none in a hole). With `falling` it starts 3 units higher and
  // drops into place.
  Item* GenItem(bool falling = true);
  // One hit: strips the top layer with its score and goal reports.
  void DestroyBlock();
  // Moves the piece down to the next cell that can take it, passing through holes.
  void FallOut();

  // Run search (see board/run_search.h).
  ItemTable& FindMoreMatches(int spr_COLOR, ItemTable& countedSquares, FindSeparating separating,
                             const ItemTable* countedSquaresGlobal = nullptr);
  std::vector<ItemRef> FindMatchesAround(FindSeparating separating = FindSeparating::NONE,
                                         int matches = 3,
                                         const ItemTable* countedSquaresGlobal = nullptr);

  // World position of the cell.
  engine::Vector3 Position() const;

 protected:
  void Start() override;

 private:
  void FlyOff(engine::GameObject& layer);
};

// The run-search view of the level engine's board: pieces by cell, exact lookups.
class LevelBoardView {
 public:
  using Piece = ItemRef;
  explicit LevelBoardView(const LevelManager& lm) : lm_(lm) {}
  Piece PieceAt(int col, int row) const;
  std::optional<SquareTypes> CellTypeAt(int col, int row) const;
  int Cols() const { return lm_.maxCols; }
  int Rows() const { return lm_.maxRows; }
  int Color(const Piece& p) const;
  ItemsTypes Kind(const Piece& p) const;
  bool Destroying(const Piece& p) const;
  bool JustCreated(const Piece& p) const;
  bool OnlyFalling() const { return lm_.onlyFalling; }

 private:
  const LevelManager& lm_;
};

}  // namespace prismdrop
