// Reading, placing and writing the board's pieces as text tokens.
#include "level/board_text.h"

#include <cctype>

#include "board/item.h"
#include "board/square.h"
#include "engine/core/game_object.h"
#include "engine/graphics/sprite_renderer.h"

namespace prismdrop {

namespace {

// Placed pieces waiting for their start, with what they are to become.
struct Pending {
  // Can be gone by the time FinishPlacement runs, which then skips the entry.
  ItemRef piece;
  PieceToken token;
};
// One list for the whole process, not one per level: PlaceBoard empties and refills it,
// FinishPlacement works through it and empties it again.
std::vector<Pending>& PendingPlacements() {
  static std::vector<Pending> pending;
  return pending;
}

// The picture of a kind in a colour, or nothing when the piece has none for it.
const engine::Sprite* KindPicture(const Item& piece, const PieceToken& t) {
  // Turns an index outside the list into null, so a colour without a picture is no error;
  // FinishPlacement then leaves the sprite as it is.
  const auto at = [](const auto& list, int i) -> decltype(&list[0]) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)]
                                                       : nullptr;
  };
  switch (t.kind) {
    case ItemsTypes::NONE:
      return at(piece.items, t.color);
    case ItemsTypes::VERTICAL_STRIPPED:
      if (auto* s = at(piece.stripedItems, t.color)) return &s->vertical;
      return nullptr;
    case ItemsTypes::HORIZONTAL_STRIPPED:
      if (auto* s = at(piece.stripedItems, t.color)) return &s->horizontal;
      return nullptr;
    case ItemsTypes::PACKAGE:
      return at(piece.packageItems, t.color);
    case ItemsTypes::BOMB:
      // Bombs share the first picture whatever their colour, as kBombColor is not used as an index
      // here.
      return at(piece.bombItems, 0);
    case ItemsTypes::INGREDIENT:
      // Ingredient numbers start at 1: I1 takes entry 0 and I2 entry 1.
      return at(piece.ingredientItems, t.ingredient - 1);
  }
  return nullptr;
}

// Joins the tokens of a row with single spaces, top row first. The token function is also called
// with null where the level has no square, so it has to handle that.
template <class F>
std::vector<std::string> Rows(const LevelManager& lm, F token) {
  std::vector<std::string> rows;
  for (int row = 0; row < lm.maxRows; ++row) {
    std::string line;
    for (int col = 0; col < lm.maxCols; ++col) {
      if (col) line += ' ';
      line += token(lm.GetSquare(col, row, false));
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace

// Sets `error` only when it returns nothing; on success the caller's string is left alone.
std::optional<PieceToken> ParsePieceToken(const std::string& s, std::string& error) {
  PieceToken t;
  // The default token already means an empty cell; the forms below clear that flag first.
  if (s == ".") return t;
  t.empty = false;
  if (s == "B") {
    t.kind = ItemsTypes::BOMB;
    t.color = kBombColor;
    return t;
  }
  if (s == "I1" || s == "I2") {
    t.kind = ItemsTypes::INGREDIENT;
    t.color = kIngredientColor;
    t.ingredient = s[1] - '0';
    return t;
  }
  // The cast matters because isdigit is undefined for negative char values. Two characters pass
  // here even when the second is wrong: "12" sets colour 1, matches no case and ends at the error
  // below.
  if (!s.empty() && s.size() <= 2 && std::isdigit(static_cast<unsigned char>(s[0]))) {
    t.color = s[0] - '0';
    if (s.size() == 1) return t;
    switch (s[1]) {
      case 'h':
        t.kind = ItemsTypes::HORIZONTAL_STRIPPED;
        return t;
      case 'v':
        t.kind = ItemsTypes::VERTICAL_STRIPPED;
        return t;
      case 'p':
        t.kind = ItemsTypes::PACKAGE;
        return t;
      default:
        break;
    }
  }
  error = "\"" + s + "\" is not a piece (., a colour digit, digit+h/v/p, B, I1 or I2)";
  return std::nullopt;
}

std::string PieceTokenOf(const Item* piece) {
  if (!piece) return ".";
  const std::string colour = std::to_string(piece->color());
  switch (piece->currentType) {
    case ItemsTypes::NONE:
      return colour;
    case ItemsTypes::VERTICAL_STRIPPED:
      return colour + "v";
    case ItemsTypes::HORIZONTAL_STRIPPED:
      return colour + "h";
    case ItemsTypes::PACKAGE:
      return colour + "p";
    case ItemsTypes::BOMB:
      return "B";
    case ItemsTypes::INGREDIENT: {
      // Both ingredients have the same kind, so the sprite's name tells them apart: a name ending
      // in 2 gives I2, and anything else, a missing renderer included, gives I1.
      const bool second = piece->sprRenderer && piece->sprRenderer->sprite.name().ends_with('2');
      return second ? "I2" : "I1";
    }
  }
  return "?";
}

// Checks the whole layout before changing anything, so a false return leaves the board and the
// waiting list as they were. On success the new pieces are only generated; their colour, kind and
// picture come from FinishPlacement, which has to run after they have started.
bool PlaceBoard(LevelManager& lm, const std::vector<std::vector<PieceToken>>& layout,
                std::string& error) {
  if (static_cast<int>(layout.size()) != lm.maxRows) {
    error = "the board has " + std::to_string(lm.maxRows) + " rows, the layout " +
            std::to_string(layout.size());
    return false;
  }
  for (int row = 0; row < lm.maxRows; ++row) {
    const auto& line = layout[static_cast<std::size_t>(row)];
    if (static_cast<int>(line.size()) != lm.maxCols) {
      error = "row " + std::to_string(row) + " has " + std::to_string(line.size()) +
              " tokens, the board " + std::to_string(lm.maxCols) + " columns";
      return false;
    }
    for (int col = 0; col < lm.maxCols; ++col) {
      const Square* cell = lm.GetSquare(col, row, false);
      // An empty token is accepted anywhere, so positions without a square or closed to pieces are
      // written as ".".
      if (!line[static_cast<std::size_t>(col)].empty && (!cell || !cell->CanGoInto())) {
        error =
            "cell (" + std::to_string(col) + ", " + std::to_string(row) + ") cannot hold a piece";
        return false;
      }
    }
  }
  // Drops entries of an earlier placement that was never finished, so they cannot be applied along
  // with this one.
  PendingPlacements().clear();
  for (int row = 0; row < lm.maxRows; ++row) {
    for (int col = 0; col < lm.maxCols; ++col) {
      Square* cell = lm.GetSquare(col, row, false);
      if (!cell) continue;
      // The old piece goes even when the token is empty, so "." clears a cell rather than keeping
      // its content. The reference is reset before GenItem fills the cell again.
      if (Item* old = cell->item.get()) engine::Destroy(&old->gameObject());
      cell->item.reset();
      const PieceToken& t = layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      if (t.empty) continue;
      // When GenItem yields no piece, the cell stays empty and nothing is queued for it.
      if (Item* piece = cell->GenItem(false)) PendingPlacements().push_back({piece, t});
    }
  }
  return true;
}

void FinishPlacement(LevelManager& /*lm*/) {
  for (const Pending& p : PendingPlacements()) {
    Item* piece = p.piece.get();
    if (!piece) continue;
    piece->SetColor(p.token.color);
    piece->currentType = piece->debugType = p.token.kind;
    piece->NextType(ItemsTypes::NONE);
    piece->falling = false;
    piece->justCreatedItem = false;
    // Comes after SetColor, so the picture chosen from the token is the one that stays.
    if (const engine::Sprite* picture = KindPicture(*piece, p.token); picture && piece->sprRenderer)
      piece->sprRenderer->sprite = *picture;
    piece->gameObject().name(p.token.kind == ItemsTypes::INGREDIENT
                                 ? "ingredient_" + std::to_string(kIngredientColor)
                                 : "item " + std::to_string(piece->id().index));
    // A placed piece carries no time bonus unless the layout says so (it cannot).
    for (engine::Transform* child : piece->transform().children())
      if (child->gameObject().name() == "5sec") engine::Destroy(&child->gameObject());
    // Puts the piece straight at its square, shifted by kInFront toward negative z, so it does not
    // have to fall there.
    if (piece->square)
      piece->transform().position(piece->square->Position() +
                                  engine::Vector3{0.f, 0.f, -Item::kInFront});
  }
  // Makes a second call without a new PlaceBoard do nothing.
  PendingPlacements().clear();
}

// An empty square and a missing one both read ".", so CellRows is needed to tell them apart.
std::vector<std::string> BoardRows(const LevelManager& lm) {
  return Rows(lm, [](const Square* s) { return PieceTokenOf(s ? s->item.get() : nullptr); });
}

// Writes the numeric value of the square's type, which ties this text to the order of SquareTypes.
// A missing square reads the same as type NONE.
std::vector<std::string> CellRows(const LevelManager& lm) {
  return Rows(lm, [](const Square* s) {
    return std::to_string(static_cast<int>(s ? s->type : SquareTypes::NONE));
  });
}

// Counts only references that still lead to an object: a list of three with one empty gives 2. A
// missing square gives 0.
std::vector<std::string> LayerRows(const LevelManager& lm) {
  return Rows(lm, [](const Square* s) {
    int layers = 0;
    if (s)
      for (const engine::ObjectRef& layer : s->block) layers += layer ? 1 : 0;
    return std::to_string(layers);
  });
}

}  // namespace prismdrop
