// A piece's motion: the accelerating drop into its cell, the logical move between cells, the
// diagonal slide past blocked cells, and the neighbour pieces the combination search reads.
#include "board/item.h"

#include "board/square.h"
#include "common/sound_base.h"
#include "engine/core/check.h"
#include "engine/core/time.h"

namespace prismdrop {

engine::Routine Item::FallingCor(SquareRef _square, bool animate) {
  falling = true;
  startTime = engine::Time::time();
  startPos = transform().position();
  speed = 10.f;
  fracJourney = 0.f;
  // A null cell gives distance 0, which skips the loop but still clears the flags at the end.
  distance = _square ? engine::Vector3::Distance(startPos, _square->Position()) : 0.f;
  if (distance > kSnapDistance) {
    while (true) {
      co_await engine::WaitForFixedUpdate{};
      if (!_square) break;  // the cell went away with the board
      speed += 0.2f;
      // The raised speed multiplies the whole elapsed time, so the drop accelerates: over distance
      // 4, 0.2 s at speed 12 gives 0.6, against 0.5 at the starting 10.
      fracJourney = (engine::Time::time() - startTime) * speed / distance;
      transform().position(engine::Vector3::Lerp(startPos, RestPosition(*_square), fracJourney));
      if (fracJourney >= 1.f) break;
    }
  }
  // Short distances skip the loop, so this line alone puts such a piece in place.
  if (_square) transform().position(RestPosition(*_square));
  if (distance > kSnapDistance && animate) {
    if (anim) {
      for (const auto& p : anim->controller().parameters)
        if (p.name == "stop") anim->SetTrigger("stop");
    }
    if (SoundBase::Instance) SoundBase::PlayRandom(SoundBase::Instance->drop);
  }
  falling = false;
  justCreatedItem = false;
}

void Item::StartFalling() {
  if (!falling && square) fallRoutine_ = StartRoutine(FallingCor(square, true));
}

// Moves only the cell links; StartFalling does the motion. The old cell is cleared only if it
// still holds this piece, so a piece that has since taken it keeps its link.
void Item::CheckNeedToFall(Square* _square) {
  if (!_square) return;
  _square->item = this;
  if (square && square.get() != _square && square->item.get() == this) square->item.reset();
  square = _square;
}

bool Item::GetNearEmptySquares() {
  LevelManager* lm = LevelManager::THIS.get();
  ENGINE_FAIL_RETURN(lm, false);
  if (!square) return false;
  const auto slide = [&](int dc) {
    if (!square || square->row >= lm->maxRows - 1) return false;
    const int c = square->col + dc;
    if (c < 0 || c >= lm->maxCols) return false;
    Square* target = lm->GetSquare(c, square->row + 1, false);
    if (!target || !target->CanGoInto() || target->item || falling) return false;
    // Must run before square changes, or it would empty the new cell.
    square->item.reset();
    target->item = this;
    square = target;
    StartFalling();
    return true;
  };
  bool moved = slide(+1);
  // The left side is tried even after a slide right, but the drop just begun has set falling,
  // which refuses it.
  moved = slide(-1) || moved;
  return moved;
}

// Null without a cell, without a neighbour, or when the neighbour is empty.
Item* Item::GetLeftItem() const {
  Square* s = square ? square->GetNeighborLeft(false) : nullptr;
  return s ? s->item.get() : nullptr;
}

Item* Item::GetTopItem() const {
  Square* s = square ? square->GetNeighborTop(false) : nullptr;
  return s ? s->item.get() : nullptr;
}

}  // namespace prismdrop
