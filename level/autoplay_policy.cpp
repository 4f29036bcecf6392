// Judging every swap on a snapshot of the board with the game's run search and swap rules.
#include "level/autoplay_policy.h"

#include "board/item.h"
#include "board/run_search.h"
#include "board/square.h"
#include "board/swap_rules.h"

namespace prismdrop {

namespace sim {

namespace {

// Picks a move by trying swaps on a copy of the board. ChooseMove takes the snapshot and the open
// goals, then has Judge exchange two neighbouring pieces, search the runs around both cells and
// ask DecideSwap whether the swap stands. GoalValue adds points for what those runs touch. One
// grid serves all trials, so Judge must hand it back with the pieces where they were.
struct Goals {
  std::vector<int> collectColours;  // colours still to collect
  bool blocks = false;
  bool ingredients = false;
};

Goals OpenGoals(const LevelManager& lm) {
  Goals g;
  for (const TargetObject& t : lm.targetObject) {
    if (t.Done()) continue;
    if (t.type == Target::COLLECT) g.collectColours.push_back(t.color);
    if (t.type == Target::BLOCKS) g.blocks = true;
    if (t.type == Target::INGREDIENT) g.ingredients = true;
  }
  // Blocks still counted by the level open this goal even when no unfinished target entry names
  // them.
  if (lm.TargetBlocks() > 0) g.blocks = true;
  return g;
}

bool IsSpecial(ItemsTypes t) {
  return t != ItemsTypes::NONE && t != ItemsTypes::INGREDIENT;
}

// What the lines through the two swapped cells do for the goals.
int GoalValue(const BoardGrid& grid, const std::vector<CellPos>& cells, const Goals& goals) {
  int value = 0;
  for (const CellPos& p : cells) {
    const GridCell& cell = grid.At(p.col, p.row);
    if (goals.blocks && cell.type == SquareTypes::BLOCK) value += 6;
    if (cell.piece) {
      // Every matching entry adds 4, so a colour listed by two open targets is worth 8 for each
      // such piece.
      for (int c : goals.collectColours)
        if (cell.piece->color == c) value += 4;
    }
    // The scan goes upward and stops at the nearest ingredient, so a cell earns 8 at most once;
    // two cells of a line in the same column can both earn it for the same ingredient.
    if (goals.ingredients) {
      // Clearing under an ingredient brings it down.
      for (int r = p.row - 1; r >= 0; --r) {
        const GridCell& above = grid.At(p.col, r);
        if (above.piece && above.piece->kind == ItemsTypes::INGREDIENT) {
          value += 8;
          break;
        }
      }
    }
  }
  return value;
}

// Gives no value when a cell lacks a piece, is wired, or the swap rules refuse; otherwise a score
// that means something only in comparison with other swaps.
std::optional<int> Judge(BoardGrid& grid, CellPos a, CellPos b, const Goals& goals) {
  GridCell& ca = grid.At(a.col, a.row);
  GridCell& cb = grid.At(b.col, b.row);
  if (!ca.piece || !cb.piece || ca.type == SquareTypes::WIREBLOCK ||
      cb.type == SquareTypes::WIREBLOCK)
    return std::nullopt;
  std::swap(ca.piece, cb.piece);
  PieceTable<BoardGrid::Piece> counted;
  const auto runB = run_search::RunAround(grid, b.col, b.row, FindSeparating::NONE, 3, counted);
  const auto runA = run_search::RunAround(grid, a.col, a.row, FindSeparating::NONE, 3, counted);
  SwapInput in;
  in.matchesInThisItem = static_cast<int>(runB.size());  // the dragged piece now stands at b
  in.matchesInNeithborItem = static_cast<int>(runA.size());
  // The pieces are exchanged at this point, so the one that started at a is found in cb.
  in.a = cb.piece->kind;
  in.b = ca.piece->kind;
  const SwapVerdict v = DecideSwap(in);
  std::vector<CellPos> cells;
  for (const auto* run : {&runA, &runB})
    for (BoardGrid::Piece p : *run) cells.push_back(grid.PosOf(p));
  // Undone before the verdict is looked at, so a refused swap leaves the shared grid unchanged
  // too.
  std::swap(ca.piece, cb.piece);
  if (!v.stands) return std::nullopt;
  int value = in.matchesInThisItem + in.matchesInNeithborItem;
  // The two bonuses add up: a single run of 5 gives 5 + 6 + 10 = 21 before the other terms.
  if (in.matchesInThisItem >= 4 || in.matchesInNeithborItem >= 4) value += 6;
  if (in.matchesInThisItem >= 5 || in.matchesInNeithborItem >= 5) value += 10;
  if (IsSpecial(in.a) && IsSpecial(in.b)) value += 25;
  if (in.a == ItemsTypes::BOMB || in.b == ItemsTypes::BOMB) value += 15;
  // Goal points must join before the scaling below, where each point becomes 4 and the row share
  // stays at most 3, so the row only settles ties: with 9 rows, row 8 gives 32 / 9 = 3 and row 4
  // gives 16 / 9 = 1.
  value += GoalValue(grid, cells, goals);
  // Lower lines leave more to fall: a small preference for moves near the bottom.
  value = value * 4 + std::max(a.row, b.row) * 4 / std::max(1, grid.Rows());
  return value;
}

}  // namespace

BoardGrid SnapshotGrid(const LevelManager& lm) {
  BoardGrid grid(lm.maxCols, lm.maxRows);
  for (int row = 0; row < lm.maxRows; ++row) {
    for (int col = 0; col < lm.maxCols; ++col) {
      GridCell& cell = grid.At(col, row);
      const Square* s = lm.GetSquare(col, row, false);
      if (!s) {
        cell.type = SquareTypes::NONE;
        continue;
      }
      cell.type = s->type;
      if (const Item* piece = s->item.get())
        cell.piece = GridPiece{piece->color(), piece->currentType, piece->destroying, false};
    }
  }
  return grid;
}

std::optional<Move> ChooseMove(const LevelManager& lm) {
  BoardGrid grid = SnapshotGrid(lm);
  const Goals goals = OpenGoals(lm);
  std::optional<Move> best;
  struct Step {
    int dc, dr;
    Direction dir;
  };
  constexpr Step kSteps[] = {{1, 0, Direction::Right},
                             {0, 1, Direction::Down},
                             {-1, 0, Direction::Left},
                             {0, -1, Direction::Up}};
  for (int row = 0; row < grid.Rows(); ++row) {
    for (int col = 0; col < grid.Cols(); ++col) {
      for (const Step& s : kSteps) {
        const CellPos a{col, row}, b{col + s.dc, row + s.dr};
        // Judge reads both cells without a bounds check, so neighbours off the board are dropped
        // here.
        if (!grid.Geometry().Contains(b.col, b.row)) continue;
        const auto value = Judge(grid, a, b, goals);
        // The strict comparison keeps the first of equal moves, in order of row, column and then
        // kSteps, which makes the choice repeatable for the same board.
        if (value && (!best || *value > best->value)) best = Move{col, row, s.dir, *value};
      }
    }
  }
  return best;
}

}  // namespace sim

}  // namespace prismdrop
