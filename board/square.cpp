// Cell operations: neighbours, entry rules, new pieces, hits on layers, falling through holes and
// the run search through the cell.
#include "board/square.h"

#include "board/item.h"
#include "common/sound_base.h"
#include "engine/core/animator.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/graphics/ballistic_body.h"
#include "engine/graphics/sprite_renderer.h"

namespace prismdrop {

namespace {

LevelManager* Engine() {
  return LevelManager::THIS.get();
}

// A flying layer is pushed as if a force of (x * a, b) acted on it for one physics step, with x
// the horizontal part of a random point in the unit circle, a in 30..199 and b in 100..149.
engine::Vector2 FlyPush() {
  float x = 0.f, y = 0.f;
  do {
    x = engine::Random::Range(-1.f, 1.f);
    y = engine::Random::Range(-1.f, 1.f);
  } while (x * x + y * y > 1.f);
  const float a = static_cast<float>(engine::Random::Range(30, 200));
  const float b = static_cast<float>(engine::Random::Range(100, 150));
  return engine::Vector2{x * a, b} * engine::Time::kFixedDeltaTime;
}

}  // namespace

// --- Neighbours ---

Square* Square::GetNeighborLeft(bool safe) const {
  return Engine() ? Engine()->GetSquare(col - 1, row, safe) : nullptr;
}
Square* Square::GetNeighborRight(bool safe) const {
  return Engine() ? Engine()->GetSquare(col + 1, row, safe) : nullptr;
}
Square* Square::GetNeighborTop(bool safe) const {
  return Engine() ? Engine()->GetSquare(col, row - 1, safe) : nullptr;
}
Square* Square::GetNeighborBottom(bool safe) const {
  return Engine() ? Engine()->GetSquare(col, row + 1, safe) : nullptr;
}

std::vector<Square*> Square::GetAllNeghbors() const {
  std::vector<Square*> out;
  for (Square* s : {GetNeighborBottom(), GetNeighborTop(), GetNeighborLeft(), GetNeighborRight()})
    if (s) out.push_back(s);
  return out;
}

bool Square::IsHaveSolidAbove() const {
  LevelManager* lm = Engine();
  ENGINE_FAIL_RETURN(lm, false);
  for (int r = row; r >= 0; --r) {
    const Square* s = lm->GetSquare(col, r, false);
    if (s && IsSolidForRefill(s->type)) return true;
  }
  return false;
}

engine::Vector3 Square::Position() const {
  return transform().position();
}

// --- New pieces ---

Item* Square::GenItem(bool falling) {
  LevelManager* lm = Engine();
  if (IsNone()) return nullptr;
  ENGINE_FAIL_RETURN(lm, nullptr);
  engine::GameObject* obj = engine::Instantiate(lm->itemPrefab, gameObject().parent());
  if (!obj) return nullptr;
  Item* piece = obj->GetComponent<Item>();
  if (!piece) {
    engine::LogError("LEVEL: the piece template ", lm->itemPrefab.path(), " has no Item");
    engine::Destroy(obj);
    return nullptr;
  }
  obj->transform().localScale({0.6f, 0.6f, 0.f});
  piece->square = this;
  engine::Vector3 pos = Position() + engine::Vector3{0.f, 0.f, -Item::kInFront};
  if (falling) {
    pos.y += 3.0f;
    piece->justCreatedItem = true;
  }
  obj->transform().position(pos);
  item = piece;
  return piece;
}

// --- Hits ---

void Square::DestroyBlock() {
  if (type == SquareTypes::UNDESTROYABLE) return;
  LevelManager* lm = Engine();
  if (type != SquareTypes::SOLIDBLOCK && type != SquareTypes::THRIVING) {
    for (Square* n : GetAllNeghbors())
      if (n->type == SquareTypes::SOLIDBLOCK || n->type == SquareTypes::THRIVING) n->DestroyBlock();
  }
  // Layers whose objects are already gone do not count as hits left.
  std::erase_if(block, [](const engine::ObjectRef& layer) { return !layer; });
  if (block.empty()) return;
  engine::GameObject* top = block.back().get();
  if (lm) {
    switch (type) {
      case SquareTypes::BLOCK:
        // The cell itself is what a BLOCKS goal counts: one report per stripped layer.
        lm->CheckCollectedTarget(&gameObject());
        lm->PopupScore(lm->scoreForBlock, Position(), 0);
        lm->TargetBlocks(lm->TargetBlocks() - 1);
        if (auto* r = top->GetComponent<engine::SpriteRenderer>()) r->enabled(false);
        break;
      case SquareTypes::WIREBLOCK:
        lm->PopupScore(lm->scoreForWireBlock, Position(), 0);
        break;
      case SquareTypes::SOLIDBLOCK:
        lm->PopupScore(lm->scoreForSolidBlock, Position(), 0);
        break;
      case SquareTypes::THRIVING:
        lm->PopupScore(lm->scoreForThrivingBlock, Position(), 0);
        lm->thrivingBlockDestroyed = true;
        break;
      default:
        break;
    }
  }
  if (type != SquareTypes::BLOCK) FlyOff(*top);
  engine::Destroy(top, 1.5f);
  if (block.size() > 1) type = SquareTypes::BLOCK;
  block.pop_back();
  if (block.empty()) type = SquareTypes::EMPTY;
}

void Square::FlyOff(engine::GameObject& layer) {
  SoundBase::PlayOneShot(SoundBase::Instance ? SoundBase::Instance->block_destroy : nullptr);
  if (auto* a = layer.GetComponent<engine::Animator>();
      a && a->controller().FindState("BrickRotate"))
    a->Play("BrickRotate");
  if (auto* r = layer.GetComponent<engine::SpriteRenderer>()) r->sortingOrder = 4;
  auto* body = layer.GetComponent<engine::BallisticBody>();
  if (!body) body = layer.AddComponent<engine::BallisticBody>();
  body->AddImpulse(FlyPush());
}

// --- Falling ---

void Square::FallOut() {
  LevelManager* lm = Engine();
  if (!item) return;
  ENGINE_FAIL_RETURN(lm);
  Square* target = GetNeighborBottom();
  if (!target) return;
  if (target->IsNone()) {
    for (int r = target->row + 1; r < lm->maxRows; ++r) {
      Square* s = lm->GetSquare(col, r, false);
      if (s && !s->IsNone()) {
        target = s;
        break;
      }
    }
  }
  if (StopsFall(target->type)) return;
  if (!target->item) item->CheckNeedToFall(target);
}

// --- Run search ---

ItemTable& Square::FindMoreMatches(int spr_COLOR, ItemTable& countedSquares,
                                   FindSeparating separating,
                                   const ItemTable* countedSquaresGlobal) {
  ++ccc;
  if (LevelManager* lm = Engine())
    run_search::ExtendRun(LevelBoardView(*lm), col, row, spr_COLOR, countedSquares, separating,
                          countedSquaresGlobal);
  return countedSquares;
}

std::vector<ItemRef> Square::FindMatchesAround(FindSeparating separating, int matches,
                                               const ItemTable* countedSquaresGlobal) {
  LevelManager* lm = Engine();
  ENGINE_FAIL_RETURN(lm, {});
  ++ccc;
  return run_search::RunAround(LevelBoardView(*lm), col, row, separating, matches,
                               lm->countedSquares(), countedSquaresGlobal);
}

// --- Creation ---

void Square::Start() {
  // The exit marker under the bottom row of an ingredient level.
  LevelManager* lm = Engine();
  // A hole lets no ingredient out, so it gets no marker.
  ENGINE_FAIL_RETURN(lm);
  if (IsNone() || row != lm->maxRows - 1 || lm->target != Target::INGREDIENT) return;
  const auto isIngredient = [](Ingredients i) {
    return i == Ingredients::Ingredient1 || i == Ingredients::Ingredient2;
  };
  if (!isIngredient(lm->ingrTarget[0]) && !isIngredient(lm->ingrTarget[1])) return;
  if (engine::GameObject* arrow = engine::Instantiate("Prefabs/arrow_ingredients", &gameObject()))
    arrow->transform().localPosition({0.f, -0.8f, 0.f});
}

// --- Board view ---

LevelBoardView::Piece LevelBoardView::PieceAt(int col, int row) const {
  const Square* s = lm_.GetSquare(col, row, false);
  // A handle to a piece destroyed since is no piece.
  return s && s->item ? s->item : ItemRef{};
}

std::optional<SquareTypes> LevelBoardView::CellTypeAt(int col, int row) const {
  const Square* s = lm_.GetSquare(col, row, false);
  if (!s) return std::nullopt;
  return s->type;
}

// The run search asks only about pieces PieceAt returned, which exist; a piece that is gone
// reads as a destroyed one of no colour.
int LevelBoardView::Color(const Piece& p) const {
  const Item* i = p.get();
  return i ? i->color() : -1;
}
ItemsTypes LevelBoardView::Kind(const Piece& p) const {
  const Item* i = p.get();
  return i ? i->currentType : ItemsTypes::NONE;
}
bool LevelBoardView::Destroying(const Piece& p) const {
  const Item* i = p.get();
  return !i || i->destroying;
}
bool LevelBoardView::JustCreated(const Piece& p) const {
  const Item* i = p.get();
  return i && i->justCreatedItem;
}

}  // namespace prismdrop
