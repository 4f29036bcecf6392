// Helpers of the resolution tests: boards of plain cells painted with a pattern that holds no
// line, colours set by letters, and running a resolution to its end.
#pragma once

#include <string>
#include <vector>

#include "level/board_test_fixture.h"

namespace prismdrop {

// Turns a piece into `kind` as a finished type change leaves it.
inline void MakeSpecial(Item* piece, ItemsTypes kind) {
  piece->currentType = piece->debugType = kind;
}

class ResolutionTest : public BoardTest {
 protected:
  void SetUp() override;
  // A board of `cols` x `rows` codes ("10" plain, "00" hole, "14" solid, "17" thriving ...),
  // built and filled, every piece painted by the pattern (c + 2r) % 5, which has no two equal
  // neighbours; status Playing; score 0.
  void Board(const std::vector<std::string>& codes, int colours = 5,
             const std::string& limit = "0/25");
  void PlainBoard(int cols, int rows, int colours = 5);
  // Paints pieces by letters R G B Y P O (colours 0..5); '.' leaves a piece as it is.
  void Paint(const std::vector<std::string>& rows);
  void SetColour(int col, int row, int colour);
  // Starts a resolution and runs frames until no resolution runs; false when it never ended.
  bool Resolve(int frameLimit = 6000);
  // Frames until every resolution has ended.
  bool RunUntilQuiet(int frameLimit = 6000);
  // Checks of a quiet board: every open cell holds a piece on its cell, none falling or being
  // destroyed, no line, no stray piece object.
  void ExpectQuietAndFull();
  int ActiveGratzWords() const;
};

}  // namespace prismdrop
