// The swap's decision rules and the marking of earned special pieces.
#include "board/swap_rules.h"

#include <cmath>

namespace prismdrop {

namespace {
int Sign(float v) {
  return v > 0.f ? 1 : (v < 0.f ? -1 : 0);
}
}  // namespace

SwitchChoice ChooseSwitchDirection(float dx, float dy) {
  SwitchChoice choice;
  // The limit itself still counts as too short, and length is taken over both axes: (0.06, 0.06)
  // measures about 0.085 and keeps waiting.
  if (std::sqrt(dx * dx + dy * dy) <= kSwitchThreshold) return choice;
  choice.decision = SwitchDecision::Choose;
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  // A tie enters neither branch, so the result is Choose with a zero axis.
  if (ax > ay) {
    choice.axis.x = Sign(dx);
  } else if (ax < ay) {
    choice.axis.y = Sign(dy);
  }
  return choice;
}

SwapVerdict DecideSwap(const SwapInput& in) {
  SwapVerdict v;
  // matchesHereOneColor stays A's own line, while matchesHere goes on to gather B's line and the
  // bonuses.
  v.matchesHere = v.matchesHereOneColor = in.matchesInThisItem;
  v.thisItemHaveMatch = in.matchesInThisItem > 3 && in.matchesInNeithborItem < 4;
  v.matchesHere += in.matchesInNeithborItem;
  const bool ingredient = in.a == ItemsTypes::INGREDIENT || in.b == ItemsTypes::INGREDIENT;
  if ((in.a == ItemsTypes::BOMB || in.b == ItemsTypes::BOMB) && !ingredient) v.matchesHere += 1;
  if (in.a != ItemsTypes::NONE && in.b != ItemsTypes::NONE) v.matchesHere += 1;
  // Must follow the bonuses, since it wipes them too; only B's line can still make such a swap
  // stand.
  if (in.a == ItemsTypes::INGREDIENT && in.b == ItemsTypes::INGREDIENT) v.matchesHere = 0;

  v.stands = true;
  if (v.matchesHere < 1 && in.matchesInNeithborItem < 1 && !in.handArmed) v.stands = false;
  // Comes last to overrule the Hand: an ingredient with a striped piece and no line totals 1 and
  // is refused.
  if (ingredient && in.matchesInNeithborItem + v.matchesHere < 3) v.stands = false;
  return v;
}

SwapMarks MarkEarnedSpecials(const SwapInput& in, const SwapVerdict& v) {
  SwapMarks m;
  if (v.matchesHereOneColor == 4 || in.matchesInNeithborItem == 4) {
    if (v.thisItemHaveMatch) {
      m.stripedA = true;
    } else {
      m.draggedIsB = true;
      m.stripedB = true;
      if (in.matchesInThisItem == 4) m.stripedA = true;
    }
  }
  // The sum only opens the gate: lines of 3 and 3 give 6, yet neither reaches 5, so no bomb is
  // marked.
  if (v.matchesHere >= 5) {
    if (v.thisItemHaveMatch) {
      if (v.matchesHereOneColor >= 5) m.bombA = true;
    } else if (in.matchesInNeithborItem >= 5) {
      m.draggedIsB = true;
      m.bombB = true;
      if (in.matchesInThisItem >= 5) m.bombA = true;
    }
  }
  return m;
}

// Equal lengths, (0, 0) included, come out vertical.
ItemsTypes StripedAlong(float x, float y) {
  return std::fabs(y) < std::fabs(x) ? ItemsTypes::HORIZONTAL_STRIPPED
                                     : ItemsTypes::VERTICAL_STRIPPED;
}

bool IsStriped(ItemsTypes t) {
  return t == ItemsTypes::VERTICAL_STRIPPED || t == ItemsTypes::HORIZONTAL_STRIPPED;
}

}  // namespace prismdrop
