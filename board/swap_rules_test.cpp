// The swap's direction choice, decision and earned special pieces.
#include "board/swap_rules.h"

#include <gtest/gtest.h>

namespace prismdrop {

namespace {

using T = ItemsTypes;

TEST(SwitchDirectionTest, ThresholdAndAxes) {
  EXPECT_EQ(ChooseSwitchDirection(0.1f, 0.f).decision, SwitchDecision::TooShort);
  EXPECT_EQ(ChooseSwitchDirection(0.06f, 0.06f).decision, SwitchDecision::TooShort);
  struct Row {
    float dx, dy;
    int x, y;
  };
  for (const Row& r : {Row{0.5f, 0.1f, 1, 0}, Row{-0.5f, 0.2f, -1, 0}, Row{0.1f, 0.5f, 0, 1},
                       Row{0.2f, -0.5f, 0, -1}, Row{0.3f, 0.3f, 0, 0}, Row{-0.3f, 0.3f, 0, 0}}) {
    const SwitchChoice c = ChooseSwitchDirection(r.dx, r.dy);
    EXPECT_EQ(c.decision, SwitchDecision::Choose) << r.dx << "," << r.dy;
    EXPECT_EQ(c.axis.x, r.x) << r.dx << "," << r.dy;
    EXPECT_EQ(c.axis.y, r.y) << r.dx << "," << r.dy;
  }
}

struct DecisionCase {
  int here, neighbour;
  T a, b;
  bool hand;
  bool stands;
};

TEST(SwapDecisionTest, WhichSwapsStand) {
  const DecisionCase cases[] = {
      {0, 0, T::NONE, T::NONE, false, false},               // plain, no line
      {3, 0, T::NONE, T::NONE, false, true},                // line through A
      {0, 3, T::NONE, T::NONE, false, true},                // line through B
      {0, 0, T::NONE, T::VERTICAL_STRIPPED, false, false},  // plain with striped
      {0, 0, T::PACKAGE, T::NONE, false, false},            // package with plain
      {0, 0, T::BOMB, T::NONE, false, true},                // bomb with anything
      {0, 0, T::NONE, T::BOMB, false, true},
      {0, 0, T::BOMB, T::BOMB, false, true},
      {0, 0, T::HORIZONTAL_STRIPPED, T::VERTICAL_STRIPPED, false, true},  // two specials
      {0, 0, T::PACKAGE, T::PACKAGE, false, true},
      {0, 0, T::BOMB, T::INGREDIENT, false, false},  // bomb with ingredient
      {0, 0, T::INGREDIENT, T::INGREDIENT, false, false},
      {0, 0, T::INGREDIENT, T::INGREDIENT, true, false},  // Hand cannot save it
      {0, 3, T::INGREDIENT, T::NONE, false, true},        // ingredient with a line
      {0, 0, T::NONE, T::NONE, true, true},               // Hand: stands
      {0, 0, T::INGREDIENT, T::NONE, true, false},        // Hand, ingredient, no line
  };
  for (const DecisionCase& c : cases) {
    const SwapVerdict v = DecideSwap({c.here, c.neighbour, c.a, c.b, c.hand});
    EXPECT_EQ(v.stands, c.stands) << ToString(c.a) << "+" << ToString(c.b) << " " << c.here << "/"
                                  << c.neighbour << (c.hand ? " hand" : "");
  }
}

TEST(SwapMarksTest, LinesOfFourAndFive) {
  // Four through the dragged piece: it is marked striped.
  SwapInput in{4, 0, T::NONE, T::NONE, false};
  SwapMarks m = MarkEarnedSpecials(in, DecideSwap(in));
  EXPECT_TRUE(m.stripedA);
  EXPECT_FALSE(m.stripedB || m.draggedIsB || m.bombA || m.bombB);
  // Four through the other piece: the other piece is marked and becomes the dragged one.
  in = {0, 4, T::NONE, T::NONE, false};
  m = MarkEarnedSpecials(in, DecideSwap(in));
  EXPECT_TRUE(m.stripedB && m.draggedIsB);
  EXPECT_FALSE(m.stripedA);
  // Five through the dragged piece: colour bomb on it.
  in = {5, 0, T::NONE, T::NONE, false};
  m = MarkEarnedSpecials(in, DecideSwap(in));
  EXPECT_TRUE(m.bombA);
  EXPECT_FALSE(m.stripedA || m.bombB);
  // Five through A and four through B: thisItemHaveMatch is false, so B is marked striped and
  // neither is marked as colour bomb.
  in = {5, 4, T::NONE, T::NONE, false};
  const SwapVerdict v = DecideSwap(in);
  EXPECT_FALSE(v.thisItemHaveMatch);
  m = MarkEarnedSpecials(in, v);
  EXPECT_TRUE(m.stripedB && m.draggedIsB);
  EXPECT_FALSE(m.stripedA || m.bombA || m.bombB);
  // Four on both sides: both are marked striped.
  in = {4, 4, T::NONE, T::NONE, false};
  m = MarkEarnedSpecials(in, DecideSwap(in));
  EXPECT_TRUE(m.stripedA && m.stripedB);
}

TEST(SwapMarksTest, StripedDirectionFollowsTheSwapAxis) {
  EXPECT_EQ(StripedAlong(1.2f, 0.f), T::HORIZONTAL_STRIPPED);
  EXPECT_EQ(StripedAlong(0.f, -1.2f), T::VERTICAL_STRIPPED);
  EXPECT_EQ(StripedAlong(0.f, 0.f), T::VERTICAL_STRIPPED);
}

}  // namespace

}  // namespace prismdrop
