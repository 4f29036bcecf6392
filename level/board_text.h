// The board as rows of text tokens, for scenarios, tools and tests: reading a layout of pieces
// and placing it on the running board, and writing the pieces, cell kinds and layers back out.
//
// Piece tokens: "." no piece; a colour digit for a plain piece; the digit followed by "h", "v" or
// "p" for a horizontal or vertical striped piece or a package; "B" a colour bomb; "I1" / "I2" an
// ingredient.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/board_types.h"
#include "level/level_manager.h"

namespace prismdrop {

struct PieceToken {
  bool empty = true;
  int color = 0;  // plain colour, kBombColor or kIngredientColor
  ItemsTypes kind = ItemsTypes::NONE;
  int ingredient = 0;  // 1 or 2 for an ingredient
};

// One token, or nothing (with `error` set) when it is not one.
std::optional<PieceToken> ParsePieceToken(const std::string& token, std::string& error);
// The token of a piece on the board ("." for none).
std::string PieceTokenOf(const Item* piece);

// Replaces every piece of the board by the layout (maxRows rows of maxCols tokens). Cells that
// cannot hold a piece must get ".". Nothing is resolved; the new pieces start in the next frame,
// after which FinishPlacement gives them their colours and kinds. False with `error` on a layout
// that does not fit the board.
bool PlaceBoard(LevelManager& lm, const std::vector<std::vector<PieceToken>>& layout,
                std::string& error);
// Applies the placed colours and kinds once the new pieces have started.
void FinishPlacement(LevelManager& lm);

// Rows of space-separated tokens: the pieces, each cell's SquareTypes value, each cell's layers.
std::vector<std::string> BoardRows(const LevelManager& lm);
std::vector<std::string> CellRows(const LevelManager& lm);
std::vector<std::string> LayerRows(const LevelManager& lm);

}  // namespace prismdrop
