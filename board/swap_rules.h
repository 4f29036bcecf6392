// The swap's pure rules: which way a finger motion points, whether a tentative swap stands, and
// which of the two pieces a line of four or five marks for a special piece. The piece component
// (board/item_swap.cpp) applies them to the board; tests drive them directly.
#pragma once

#include "board/board_types.h"

namespace prismdrop {

// A finger must move more than this many world units before a swap direction is chosen.
inline constexpr float kSwitchThreshold = 0.1f;

// The chosen direction: (x, y) each -1, 0 or 1, with at most one non-zero. The finger motion is
// `press position - current position`, so x = 1 means the finger moved left (left neighbour) and
// y = 1 means it moved down (the neighbour below).
struct SwitchAxis {
  int x = 0;
  int y = 0;
  bool IsZero() const { return x == 0 && y == 0; }
};

enum class SwitchDecision {
  TooShort,  // the finger has not moved far enough: keep waiting
  Choose,    // a direction was chosen (`axis`); exactly equal components choose nothing
};

struct SwitchChoice {
  SwitchDecision decision = SwitchDecision::TooShort;
  SwitchAxis axis;
};

SwitchChoice ChooseSwitchDirection(float dx, float dy);

// The counts of a tentative swap of the dragged piece A into its neighbour's cell, B into A's.
struct SwapInput {
  int matchesInThisItem = 0;      // line (0 or >= 3) through A at its new cell
  int matchesInNeithborItem = 0;  // line through B at its new cell
  ItemsTypes a = ItemsTypes::NONE;
  ItemsTypes b = ItemsTypes::NONE;
  bool handArmed = false;  // the Hand boost makes a swap without a line stand
};

struct SwapVerdict {
  int matchesHere = 0;
  int matchesHereOneColor = 0;
  bool thisItemHaveMatch = false;
  bool stands = false;
};

SwapVerdict DecideSwap(const SwapInput& in);

// Which pieces a standing swap marks. `stripedA` / `stripedB`: the piece gets a striped next type
// along the swap axis; `bombA` / `bombB`: it gets the colour-bomb next type. `draggedIsB`: the
// level engine's last dragged piece becomes B (and the last switched piece A), because the special
// piece is made on B's side.
struct SwapMarks {
  bool stripedA = false, stripedB = false;
  bool bombA = false, bombB = false;
  bool draggedIsB = false;
};

SwapMarks MarkEarnedSpecials(const SwapInput& in, const SwapVerdict& v);

// A striped kind along a swap vector: horizontal when |y| < |x|, else vertical.
ItemsTypes StripedAlong(float x, float y);

bool IsStriped(ItemsTypes t);

}  // namespace prismdrop
