// The combination search over any board: joins adjacent same-coloured pieces into horizontal and
// vertical lines, merges crossing lines into L and T shapes, decides which special piece each
// combination leaves behind and marks the piece that turns into it. Written once as a template
// over a board view so that the game's cells and the plain grid of tests, tools and benchmarks
// share the same rules.
//
// Besides the run-search view (see board/run_search.h: PieceAt, Cols, Rows, Color, Kind), a
// combination view V provides:
//   Piece LastDragged() const;  Piece LastSwitched() const;   the two pieces of the last swap
//   bool DragIsHorizontal() const;     |x| > |y| of the dragged piece's moveDirection
//   int Range(int min, int max);       a uniform draw from [min, max)
//   void MarkNextType(Piece, ItemsTypes);  the piece turns into this kind when destroyed
#pragma once

#include <cstddef>
#include <vector>

#include "board/board_types.h"

namespace prismdrop {

// A board position as the search records it.
struct CombinePos {
  int x = -1;  // column
  int y = -1;  // row
  bool operator==(const CombinePos&) const = default;
};

// One combination: its pieces in the order they were added and its extents.
template <class P>
class BasicCombine {
 public:
  std::vector<P> items;
  std::vector<CombinePos> positions;  // the cell of each entry of `items`
  int vCount = 0;
  int hCount = 0;
  CombinePos latestItemPositionH;
  CombinePos latestItemPositionV;
  ItemsTypes nextType = ItemsTypes::NONE;

  // Adds a piece standing at `pos` (the setter of the property AddingItem).
  void AddingItem(const P& item, CombinePos pos) {
    if (CompareColumns(pos)) {
      if (latestItemPositionH.y != pos.y && latestItemPositionH.y > -1) hCount = 0;
      ++hCount;
      latestItemPositionH = pos;
    } else if (CompareRows(pos)) {
      if (latestItemPositionV.x != pos.x && latestItemPositionV.x > -1) vCount = 0;
      ++vCount;
      latestItemPositionV = pos;
    }
    if (hCount >= 1 && vCount == 0) vCount = 1;
    addingItem = item;
    items.push_back(item);
    positions.push_back(pos);
  }
  const P& AddingItem() const { return addingItem; }
  // True when the list is empty or `pos` lies right of / below the last member.
  bool CompareColumns(CombinePos pos) const {
    return positions.empty() || pos.x > positions.back().x;
  }
  bool CompareRows(CombinePos pos) const { return positions.empty() || pos.y > positions.back().y; }
  const P* PreviousItem() const { return items.empty() ? nullptr : &items.back(); }

  void Clear() {
    items.clear();
    positions.clear();
    vCount = hCount = 0;
    latestItemPositionH = latestItemPositionV = CombinePos{};
    nextType = ItemsTypes::NONE;
    addingItem = P{};
  }

 private:
  P addingItem{};
};

// The search. Combinations live in a pool reused from call to call (a search allocates nothing
// once the pool has grown to the board's size); they are named by their index in the pool.
template <class V>
class CombineSearch {
 public:
  using Piece = typename V::Piece;
  using Combine = BasicCombine<Piece>;

  std::vector<int> combines;      // the final combinations of the current search
  std::vector<int> tempCombines;  // every combination that reached three, in that order
  std::vector<int> dic;           // by cell index: the combination of the piece there, or -1
  int maxCols = 0;
  int maxRows = 0;
  bool vChecking = false;

  const Combine& combine(int index) const { return pool_[static_cast<std::size_t>(index)]; }
  Combine& combine(int index) { return pool_[static_cast<std::size_t>(index)]; }

  // Every combination on the board, each as its pieces in order (an L or T lists its corner
  // twice), with the piece that becomes a special piece marked through the view.
  std::vector<std::vector<Piece>> GetCombine(V& view) {
    view_ = &view;
    maxCols = view.Cols();
    maxRows = view.Rows();
    combines.clear();
    tempCombines.clear();
    dic.assign(static_cast<std::size_t>(maxCols * maxRows), -1);
    used_ = 0;
    inTemp_.clear();
    merged_.clear();
    mergeResults_.clear();
    Snapshot(view);
    int current = NewCombine();
    vChecking = false;
    for (int row = 0; row < maxRows; ++row)
      for (int col = 0; col < maxCols; ++col) Visit(view, col, row, current);
    vChecking = true;
    for (int col = 0; col < maxCols; ++col)
      for (int row = 0; row < maxRows; ++row) Visit(view, col, row, current);
    CheckCombines();
    std::vector<std::vector<Piece>> result;
    result.reserve(combines.size());
    for (int index : combines) {
      Combine& c = combine(index);
      if (c.nextType != ItemsTypes::NONE) Place(view, c);
      result.push_back(c.items);
    }
    view_ = nullptr;
    return result;
  }

  // combine = FindCombine(item), then the item joins it.
  void CheckMatches(V& view, const Piece& item, CombinePos pos, int& current) {
    current = FindCombine(view, item, pos);
    AddItemToCombine(current, item, pos);
  }

  // The combination of the same-coloured left neighbour (row pass) or top neighbour (column
  // pass), or a new one.
  int FindCombine(const V& view, const Piece& item, CombinePos pos) {
    const CombinePos prev = vChecking ? CombinePos{pos.x, pos.y - 1} : CombinePos{pos.x - 1, pos.y};
    if (prev.x >= 0 && prev.y >= 0) {
      if (snapshot_.empty()) {
        if (CheckColor(view, item, view.PieceAt(prev.x, prev.y))) return FindCombineInDic(prev);
      } else if (SnapshotMatches(Index(pos), Index(prev))) {
        return FindCombineInDic(prev);
      }
    }
    return NewCombine();
  }

  // The combination recorded for the piece at `pos`, or a new one.
  int FindCombineInDic(CombinePos pos) {
    const int found = dic[static_cast<std::size_t>(Index(pos))];
    return found >= 0 ? found : NewCombine();
  }

  // The neighbour exists, has the item's colour and is neither a colour bomb nor an ingredient.
  static bool CheckColor(const V& view, const Piece& item, const Piece& nextItem) {
    if (nextItem == Piece{}) return false;
    const ItemsTypes kind = view.Kind(nextItem);
    return view.Color(nextItem) == view.Color(item) && kind != ItemsTypes::BOMB &&
           kind != ItemsTypes::INGREDIENT;
  }

  void AddItemToCombine(int index, const Piece& item, CombinePos pos) {
    Combine& c = combine(index);
    c.AddingItem(item, pos);
    dic[static_cast<std::size_t>(Index(pos))] = index;
    if ((c.hCount >= 3 || c.vCount >= 3) && !inTemp_[static_cast<std::size_t>(index)]) {
      inTemp_[static_cast<std::size_t>(index)] = true;
      tempCombines.push_back(index);
    }
  }

  // Merges crossing lines and keeps the lines of three or more that took part in no merge.
  void CheckCombines() {
    if (tempCombines.size() >= 2) {
      for (std::size_t t = 0; t < tempCombines.size(); ++t) {
        const int c = tempCombines[t];
        for (std::size_t p = 0; p < combine(c).positions.size(); ++p) {
          const CombinePos pos = combine(c).positions[p];
          const int o = FindCombineInDic(pos);
          // A merged shape is no partner for a further line: every line takes part in at most
          // one merge, so a second crossing line stays a combination of its own.
          if (o == c || IsMerged(o) || IsMerged(c) || IsMergeResult(o)) continue;
          if (combine(o).hCount <= 2 && combine(o).vCount <= 2) continue;
          merged_.push_back(o);
          merged_.push_back(c);
          const int m = MergeCombines(c, o);
          combines.push_back(m);
          mergeResults_.push_back(m);
          for (int source : {c, o}) {
            const Combine& sc = combine(source);
            for (const CombinePos& q : sc.positions) dic[static_cast<std::size_t>(Index(q))] = m;
          }
        }
      }
    }
    for (int c : tempCombines) {
      const Combine& cc = combine(c);
      if (IsInCombines(c) || IsMerged(c) || (cc.hCount < 3 && cc.vCount < 3)) continue;
      combine(c).nextType = SetNextItemType(combine(c));
      combines.push_back(c);
    }
  }

  // A new combination: A's pieces followed by B's, the extents added (the shared piece once).
  int MergeCombines(int a, int b) {
    const int m = NewCombine();
    Combine& mc = combine(m);
    const Combine& ac = combine(a);
    const Combine& bc = combine(b);
    mc.hCount = ac.hCount + bc.hCount - 1;
    mc.vCount = ac.vCount + bc.vCount - 1;
    mc.items = ac.items;
    mc.items.insert(mc.items.end(), bc.items.begin(), bc.items.end());
    mc.positions = ac.positions;
    mc.positions.insert(mc.positions.end(), bc.positions.begin(), bc.positions.end());
    mc.nextType = SetNextItemType(mc);
    return m;
  }

  // The special piece a combination leaves: five in a line a colour bomb, a crossing a package,
  // four a striped piece (direction by the swap, or a coin in a cascade), otherwise none.
  ItemsTypes SetNextItemType(const Combine& c) {
    if (c.hCount > 4 || c.vCount > 4) return ItemsTypes::BOMB;
    if (c.hCount >= 3 && c.vCount >= 3) return ItemsTypes::PACKAGE;
    if (c.hCount == 4 || (c.hCount < 3 && c.vCount >= 4)) return StripedDirection();
    return ItemsTypes::NONE;
  }

  static bool IsCombineMatchThree(const Combine& c) { return c.hCount >= 3 || c.vCount >= 3; }

 private:
  int Index(CombinePos pos) const { return pos.y * maxCols + pos.x; }

  // The board as the search starts: each cell's piece, colour and kind read once.
  struct Cell {
    Piece piece{};
    int color = 0;
    ItemsTypes kind = ItemsTypes::NONE;
  };
  void Snapshot(const V& view) {
    snapshot_.resize(static_cast<std::size_t>(maxCols * maxRows));
    for (int row = 0; row < maxRows; ++row) {
      for (int col = 0; col < maxCols; ++col) {
        Cell& cell = snapshot_[static_cast<std::size_t>(row * maxCols + col)];
        cell.piece = view.PieceAt(col, row);
        if (cell.piece == Piece{}) continue;
        cell.color = view.Color(cell.piece);
        cell.kind = view.Kind(cell.piece);
      }
    }
  }
  // CheckColor on the snapshot: the neighbour exists, has the item's colour and is neither a
  // colour bomb nor an ingredient.
  bool SnapshotMatches(int item, int neighbour) const {
    const Cell& a = snapshot_[static_cast<std::size_t>(item)];
    const Cell& b = snapshot_[static_cast<std::size_t>(neighbour)];
    return b.piece != Piece{} && b.color == a.color && b.kind != ItemsTypes::BOMB &&
           b.kind != ItemsTypes::INGREDIENT;
  }

  void Visit(V& view, int col, int row, int& current) {
    const Piece& piece = snapshot_[static_cast<std::size_t>(row * maxCols + col)].piece;
    if (piece == Piece{}) return;
    CheckMatches(view, piece, CombinePos{col, row}, current);
  }

  // By the swap that earned the piece when there was one, otherwise a coin.
  ItemsTypes StripedDirection() {
    if (!view_) return ItemsTypes::VERTICAL_STRIPPED;
    if (view_->LastDragged() != Piece{})
      return view_->DragIsHorizontal() ? ItemsTypes::HORIZONTAL_STRIPPED
                                       : ItemsTypes::VERTICAL_STRIPPED;
    return view_->Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                   : ItemsTypes::HORIZONTAL_STRIPPED;
  }

  int NewCombine() {
    if (used_ == pool_.size()) pool_.emplace_back();
    Combine& c = pool_[used_];
    c.Clear();
    inTemp_.push_back(false);
    return static_cast<int>(used_++);
  }

  bool IsMerged(int index) const {
    for (int m : merged_)
      if (m == index) return true;
    return false;
  }
  bool IsMergeResult(int index) const {
    for (int m : mergeResults_)
      if (m == index) return true;
    return false;
  }
  bool IsInCombines(int index) const {
    for (int c : combines)
      if (c == index) return true;
    return false;
  }

  // Chooses the piece that turns into the combination's special piece: the swapped piece when it
  // is a member (the dragged one, or the one it was swapped with when the dragged piece has
  // another colour), otherwise a random member.
  void Place(V& view, Combine& c) {
    const Piece random =
        c.items[static_cast<std::size_t>(view.Range(0, static_cast<int>(c.items.size())))];
    Piece chosen = random;
    Piece candidate = view.LastDragged();
    if (candidate != Piece{}) {
      if (view.Color(candidate) != view.Color(random)) candidate = view.LastSwitched();
      for (const Piece& member : c.items)
        if (candidate != Piece{} && member == candidate) chosen = candidate;
    }
    view.MarkNextType(chosen, c.nextType);
  }

 private:
  std::vector<Combine> pool_;
  std::size_t used_ = 0;
  std::vector<bool> inTemp_;
  std::vector<int> merged_;
  std::vector<int> mergeResults_;
  V* view_ = nullptr;  // the board of the search in progress
  std::vector<Cell> snapshot_;
};

}  // namespace prismdrop
