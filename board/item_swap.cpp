// The player's swap: following the finger, choosing the neighbour, the tentative swap with its
// line counts, the 0.2 s slide, and then either the commit (the move is counted, earned special
// pieces are marked, special-piece pairs fire, the board resolves) or the slide back.
#include <algorithm>

#include "board/ai.h"
#include "board/item.h"
#include "board/square.h"
#include "board/swap_rules.h"
#include "common/sound_base.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace prismdrop {

namespace {

LevelManager* Engine() {
  return LevelManager::THIS.get();
}

int RunLength(Square& cell) {
  return static_cast<int>(cell.FindMatchesAround(FindSeparating::NONE, 3).size());
}

// Slides `a` from `aFrom` to `aTo` and `b` from `bFrom` to `bTo` over 1 / kSwitchSpeed seconds,
// one physics step at a time.
engine::Routine Slide(ItemRef a, engine::Vector3 aFrom, engine::Vector3 aTo, ItemRef b,
                      engine::Vector3 bFrom, engine::Vector3 bTo) {
  const float startTime = engine::Time::time();
  float distCovered = 0.f;
  do {
    co_await engine::WaitForFixedUpdate{};
    distCovered = (engine::Time::time() - startTime) * Item::kSwitchSpeed;
    const float t = std::clamp(distCovered, 0.f, 1.f);
    if (a) a->transform().position(engine::Vector3::Lerp(aFrom, aTo, t));
    if (b) b->transform().position(engine::Vector3::Lerp(bFrom, bTo, t));
  } while (distCovered < 1.f);
}

}  // namespace

void Item::DragUpdate() {
  if (!dragThis) return;
  deltaPos = mousePos - LevelManager::GetMousePosition();
  if (switchDirection == engine::Vector3{}) SwitchDirection(deltaPos);
}

Square* Item::NeighborSquare() const {
  return neighborSquare.get();
}

Item* Item::SwitchItem() const {
  return switchItem.get();
}

void Item::ResetDrag() {
  dragThis = false;
  switchDirection = {};
  neighborSquare.reset();
  switchItem.reset();
}

void Item::SetStrippedExtra(engine::Vector3 dir) {
  moveDirection = {dir.x, dir.y};
  nextType = StripedAlong(dir.x, dir.y);
}

void Item::SwitchDirection(engine::Vector3 delta) {
  deltaPos = delta;
  const SwitchChoice choice = ChooseSwitchDirection(delta.x, delta.y);
  if (choice.decision == SwitchDecision::TooShort) return;
  switchDirection = {static_cast<float>(choice.axis.x), static_cast<float>(choice.axis.y), 0.f};
  Square* cell = square.get();
  Square* next = nullptr;
  if (cell) {
    // The motion is press minus current position: x > 0 means the finger went left.
    if (choice.axis.x > 0) next = cell->GetNeighborLeft(false);
    if (choice.axis.x < 0) next = cell->GetNeighborRight(false);
    if (choice.axis.y > 0) next = cell->GetNeighborBottom(false);
    if (choice.axis.y < 0) next = cell->GetNeighborTop(false);
  }
  neighborSquare = next;
  switchItem = next ? next->item : ItemRef{};
  if (!switchItem) {
    ResetDrag();
    return;
  }
  if (next->type == SquareTypes::WIREBLOCK) {
    ResetDrag();
    return;
  }
  StartRoutine(Switching());
}

engine::Routine Item::Switching() {
  LevelManager* lm = Engine();
  if (!lm || switchDirection == engine::Vector3{} || !neighborSquare || !switchItem || !square) {
    ResetDrag();
    co_return;
  }
  backMove = false;
  lm->DragBlocked(true);
  const SquareRef neighbour = neighborSquare;
  const SquareRef own = square;
  const ItemRef a = this;
  const ItemRef b = switchItem;

  // Tentative swap of the cell links only.
  neighbour->item = a;
  own->item = b;
  SwapInput in;
  in.matchesInThisItem = RunLength(*neighbour);
  in.matchesInNeithborItem = RunLength(*own);
  in.a = currentType;
  in.b = b->currentType;
  in.handArmed = lm->ActivatedBoost() == BoostType::Hand;
  const SwapVerdict verdict = DecideSwap(in);
  matchesInThisItem = in.matchesInThisItem;
  matchesInNeithborItem = in.matchesInNeithborItem;
  matchesHere = verdict.matchesHere;
  matchesHereOneColor = verdict.matchesHereOneColor;
  thisItemHaveMatch = verdict.thisItemHaveMatch;

  const engine::Vector3 from = transform().position();
  const engine::Vector3 target = neighbour->Position();
  // The swap's axis from the two cells' board coordinates (rows grow downward), exact whatever
  // the board's scale, so a striped piece's direction never depends on rounding.
  const engine::Vector3 axis{static_cast<float>(own->col - neighbour->col),
                             static_cast<float>(neighbour->row - own->row), 0.f};
  const engine::Vector3 front03{0.f, 0.f, -0.3f}, front02{0.f, 0.f, -0.2f};
  co_await Slide(a, from, target + front03, b, target + front02, from);
  lm = Engine();
  if (!lm || !b || !neighbour || !own) {
    ResetDrag();
    co_return;
  }

  if (!verdict.stands) {
    neighbour->item = b;
    own->item = a;
    backMove = true;
    SoundBase::PlayOneShot(SoundBase::Instance ? SoundBase::Instance->wrongMatch : nullptr);
    co_await Slide(a, target + front03, from, b, from, target + front02);
    if (LevelManager* l = Engine()) {
      l->DragBlocked(false);
      if (AI* hints = AI::THIS.get()) hints->CheckPossibleCombines();
    }
    ResetDrag();
    co_return;
  }

  // Commit.
  if (in.handArmed) {
    lm->ActivatedBoost(BoostType::None);  // the free move spends the boost
  } else {
    if (lm->limitType == LIMIT::MOVES) --lm->Limit;
    ++lm->moveID;
  }
  b->square = own;
  square = neighbour;
  lm->SetLastSwap(a, b);
  const SwapMarks marks = MarkEarnedSpecials(in, verdict);
  if (marks.draggedIsB) lm->SetLastSwap(b, a);
  if (marks.stripedA) SetStrippedExtra(axis);
  if (marks.stripedB) b->SetStrippedExtra(axis);
  if (marks.bombA) nextType = ItemsTypes::BOMB;
  if (marks.bombB) b->NextType(ItemsTypes::BOMB);

  const bool bothBombs = currentType == ItemsTypes::BOMB && b->currentType == ItemsTypes::BOMB;
  if (currentType != ItemsTypes::INGREDIENT && b->currentType != ItemsTypes::INGREDIENT) {
    CheckChocoBomb(this, b.get());
    if (!bothBombs && b) CheckChocoBomb(b.get(), this);
  }
  if (b && IsStriped(currentType) && IsStriped(b->currentType)) {
    b->currentType = b->debugType = ItemsTypes::NONE;
    b->NextType(ItemsTypes::NONE);
    DestroyHorizontal();
    DestroyVertical();
  }
  if (b) {
    CheckPackageAndStripped(this, b.get());
    CheckPackageAndStripped(b.get(), this);
    CheckPackageAndPackage(this, b.get());
    CheckPackageAndPackage(b.get(), this);
  }
  if (!bothBombs) {
    if (LevelManager* l = Engine()) l->FindMatches();
  }
  ResetDrag();
}

}  // namespace prismdrop
