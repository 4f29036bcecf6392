// Board lookups: cells by position, the pieces of a row, a column or a 3x3 block, the cells with
// destructible obstacles, positions, and the ingredients in play.
#include "board/item.h"
#include "board/square.h"
#include "engine/core/game_object.h"
#include "engine/graphics/sprite_renderer.h"
#include "level/level_manager.h"

// Built afresh from the level's current fields on each call, so a change of board size or cell
// pitch needs no cached copy refreshed.
BoardGeometry LevelManager::Geometry() const {
  BoardGeometry g;
  g.maxCols = maxCols;
  g.maxRows = maxRows;
  g.squareWidth = squareWidth;
  g.squareHeight = squareHeight;
  g.firstX = firstSquarePosition.x;
  g.firstY = firstSquarePosition.y;
  return g;
}

// Relative to the board's root, not the world: ShowGratzWord adds the position of GameField to
// place a word on the board.
engine::Vector3 LevelManager::CellLocalPosition(int col, int row) const {
  const BoardGeometry g = Geometry();
  return {g.CellX(col), g.CellY(row), 0.f};
}

Square* LevelManager::GetSquare(int col, int row, bool safe) const {
  const auto index = Geometry().Lookup(col, row, safe);
  // The index comes from maxCols and maxRows, not from the array, so it is also checked against
  // the cells that really exist, such as before the array is filled.
  if (!index || static_cast<std::size_t>(*index) >= squaresArray.size()) return nullptr;
  return squaresArray[static_cast<std::size_t>(*index)].get();
}

namespace {
ItemRef PieceOf(const Square* s) {
  return s && s->item ? s->item : ItemRef{};
}
}  // namespace

// Gives one entry per column, so the index is the column; a cell without a piece leaves an empty
// handle that callers must check.
std::vector<ItemRef> LevelManager::GetRow(int row) const {
  std::vector<ItemRef> out;
  for (int col = 0; col < maxCols; ++col) out.push_back(PieceOf(GetSquare(col, row, true)));
  return out;
}

std::vector<ItemRef> LevelManager::GetColumn(int col) const {
  std::vector<ItemRef> out;
  for (int row = 0; row < maxRows; ++row) out.push_back(PieceOf(GetSquare(col, row, true)));
  return out;
}

// Unlike GetRow, cells that don't qualify are left out, so an index here is not a column.
std::vector<Square*> LevelManager::GetRowSquaresObstacles(int row) const {
  std::vector<Square*> out;
  for (int col = 0; col < maxCols; ++col)
    if (Square* s = GetSquare(col, row, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
  return out;
}

std::vector<Square*> LevelManager::GetColumnSquaresObstacles(int col) const {
  std::vector<Square*> out;
  for (int row = 0; row < maxRows; ++row)
    if (Square* s = GetSquare(col, row, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
  return out;
}

std::vector<ItemRef> LevelManager::GetItems() const {
  std::vector<ItemRef> out;
  // Missing cells are skipped but cells without a piece add an empty handle, so the size counts
  // cells, not pieces.
  for (const SquareRef& s : squaresArray)
    if (s) out.push_back(PieceOf(s.get()));
  return out;
}

// Nine entries, row by row: for column 2, row 3 they cover columns 1 to 3 of rows 2 to 4, with the
// square's own piece at index 4.
std::vector<ItemRef> LevelManager::GetItemsAround(const Square& square) const {
  std::vector<ItemRef> out;
  for (int r = square.row - 1; r <= square.row + 1; ++r)
    for (int c = square.col - 1; c <= square.col + 1; ++c)
      out.push_back(PieceOf(GetSquare(c, r, true)));
  return out;
}

engine::Vector2 LevelManager::GetPosition(const Item& item) const {
  return item.square ? GetPosition(*item.square) : engine::Vector2{};
}

// Board coordinates, not world units: column 3, row 5 gives (3, 5).
engine::Vector2 LevelManager::GetPosition(const Square& square) const {
  return {static_cast<float>(square.col), static_cast<float>(square.row)};
}

int LevelManager::GetIngredientsCount(const std::string& spritename) const {
  int count = 0;
  // Searches the whole scene rather than the cells, so every matching renderer found counts,
  // whether or not it belongs to a piece.
  for (engine::GameObject* root : engine::GameObject::RootObjects())
    for (engine::SpriteRenderer* r : root->GetComponentsInChildren<engine::SpriteRenderer>(false))
      if (!r->sprite.empty() && r->sprite.name() == spritename) ++count;
  return count;
}
