// The run search over any board: the straight runs of same-coloured pieces through a cell, every
// run of the board, and the colour choice of a new piece. Written once as templates over a board
// view so that the game's cells and the plain grid of tests and tools share the same rules.
//
// A board view V provides:
//   using Piece = ...;                        pointer-like, default value = no piece, comparable
//   Piece PieceAt(int col, int row) const;    no piece outside the board or in an empty cell
//   std::optional<SquareTypes> CellTypeAt(int col, int row) const;  nothing outside the board
//   int Cols() const; int Rows() const;
//   int Color(Piece) const; ItemsTypes Kind(Piece) const;
//   bool Destroying(Piece) const; bool JustCreated(Piece) const;
//   bool OnlyFalling() const;                 only newly dropped pieces form runs while set
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "board/board_types.h"

namespace prismdrop {

// A small set of pieces that remembers insertion order (runs are at most 20 long, so a linear
// scan beats hashing).
template <class P>
class PieceTable {
 public:
  bool Contains(const P& p) const {
    return std::find(items_.begin(), items_.end(), p) != items_.end();
  }
  void Insert(const P& p) {
    if (!Contains(p)) items_.push_back(p);
  }
  void InsertAll(const PieceTable& other) {
    for (const P& p : other.items_) Insert(p);
  }
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  const std::vector<P>& Items() const { return items_; }

 private:
  std::vector<P> items_;
};

namespace run_search {

// Extends a run from (col, row) in the given axis: every piece of colour `color` connected in a
// straight line. Stops at the board edge, a missing piece, another colour, a piece already in the
// table, a piece being destroyed, a colour bomb or an ingredient. Beyond the starting cell it also
// stops at pieces in `global` (when given): a board-wide scan passes the pieces it has already
// visited, so a line already reported (for example the upright of an L) is not met again through
// its crossing pieces.
template <class V>
void ExtendRun(const V& view, int col, int row, int color, PieceTable<typename V::Piece>& table,
               FindSeparating separating, const PieceTable<typename V::Piece>* global = nullptr,
               bool start = true) {
  const typename V::Piece piece = view.PieceAt(col, row);
  if (piece == typename V::Piece{}) return;
  if (!start && global && global->Contains(piece)) return;
  if (color == kNoColor || view.Destroying(piece) || view.Color(piece) != color ||
      table.Contains(piece))
    return;
  const ItemsTypes kind = view.Kind(piece);
  if (kind == ItemsTypes::INGREDIENT || kind == ItemsTypes::BOMB) return;
  if (view.OnlyFalling() && !view.JustCreated(piece)) return;
  table.Insert(piece);
  if (separating == FindSeparating::HORIZONTAL) {
    ExtendRun(view, col - 1, row, color, table, separating, global, false);
    ExtendRun(view, col + 1, row, color, table, separating, global, false);
  } else if (separating == FindSeparating::VERTICAL) {
    ExtendRun(view, col, row - 1, color, table, separating, global, false);
    ExtendRun(view, col, row + 1, color, table, separating, global, false);
  }
}

// The run through (col, row) when it is at least `matches` long: the vertical run when it is long
// enough, otherwise the horizontal one, otherwise nothing. Every visited piece joins `counted`
// (the level engine's board-wide table); `global`, when given, is the table of pieces a board scan
// has already visited (see ExtendRun).
template <class V>
std::vector<typename V::Piece> RunAround(const V& view, int col, int row, FindSeparating separating,
                                         int matches, PieceTable<typename V::Piece>& counted,
                                         const PieceTable<typename V::Piece>* global = nullptr) {
  PieceTable<typename V::Piece> table;
  const typename V::Piece piece = view.PieceAt(col, row);
  if (piece == typename V::Piece{}) return {};
  const int color = view.Color(piece);
  const auto keepIfLong = [&] {
    counted.InsertAll(table);
    if (table.Count() < static_cast<std::size_t>(matches)) table.Clear();
  };
  if (separating != FindSeparating::HORIZONTAL) {
    ExtendRun(view, col, row, color, table, FindSeparating::VERTICAL, global);
    keepIfLong();
  }
  if (separating != FindSeparating::VERTICAL) {
    ExtendRun(view, col, row, color, table, FindSeparating::HORIZONTAL, global);
    keepIfLong();
  }
  return table.Items();
}

// Every run of at least `matches` pieces, scanning columns left to right and rows top to bottom;
// each run is listed once, from its first cell in that order. `counted` is cleared first.
template <class V>
std::vector<std::vector<typename V::Piece>> AllRuns(const V& view, FindSeparating separating,
                                                    int matches,
                                                    PieceTable<typename V::Piece>& counted) {
  std::vector<std::vector<typename V::Piece>> runs;
  counted.Clear();
  // Runs stop only at pieces of runs already reported: a piece merely visited by a short run
  // may still belong to a line met later through another cell.
  PieceTable<typename V::Piece> reported;
  for (int col = 0; col < view.Cols(); ++col) {
    for (int row = 0; row < view.Rows(); ++row) {
      if (!view.CellTypeAt(col, row)) continue;
      const typename V::Piece piece = view.PieceAt(col, row);
      if (piece != typename V::Piece{} && counted.Contains(piece)) continue;
      auto run = RunAround(view, col, row, separating, matches, counted, &reported);
      if (run.size() < static_cast<std::size_t>(matches)) continue;
      for (const auto& p : run) reported.Insert(p);
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

// The colours a new piece at (col, row) avoids: the piece on its left (when that cell can be
// entered), on its right and below it (when those cells are not wired), each once it has chosen
// its own colour. Exact lookups.
template <class V>
std::vector<int> NeighbourColours(const V& view, int col, int row) {
  std::vector<int> out;
  const auto consider = [&](int c, int r, bool (*usable)(SquareTypes)) {
    const auto type = view.CellTypeAt(c, r);
    if (!type || !usable(*type)) return;
    const typename V::Piece piece = view.PieceAt(c, r);
    if (piece != typename V::Piece{} && view.Color(piece) != kNoColor)
      out.push_back(view.Color(piece));
  };
  if (col >= 1) consider(col - 1, row, &CanGoInto);
  if (col < view.Cols() - 1) consider(col + 1, row, &CanGoOut);
  consider(col, row + 1, &CanGoOut);
  return out;
}

}  // namespace run_search

// Chooses a colour in 0 .. colorCount-1 that is neither `exceptColor` nor one of `avoid`. A first
// colour is always drawn; when some colour is allowed it is replaced by a uniform draw among the
// allowed ones, otherwise the first draw stands. `range(min, max)` draws from [min, max).
// A colour count below 1 gives colour 0 without drawing.
template <class Range>
int ChooseColour(int colorCount, int exceptColor, const std::vector<int>& avoid, Range&& range) {
  if (colorCount < 1) return 0;
  std::vector<int> allowed;
  for (int c = 0; c < colorCount; ++c) {
    if (c == exceptColor || std::find(avoid.begin(), avoid.end(), c) != avoid.end()) continue;
    allowed.push_back(c);
  }
  int colour = range(0, colorCount);
  if (!allowed.empty())
    colour = allowed[static_cast<std::size_t>(range(0, static_cast<int>(allowed.size())))];
  return colour;
}

}  // namespace prismdrop
