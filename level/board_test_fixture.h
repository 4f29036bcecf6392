// Test fixture for board code: a fresh engine with the level engine of the shipped prefab, and
// helpers that parse a level from text, build and fill its board, and run frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/item.h"
#include "board/square.h"
#include "engine/testing/test_world.h"
#include "level/level_manager.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(1); }
  void TearDown() override { world_.reset(); }

  // A fresh engine seeded with `seed` and a new level engine.
  void Reset(uint64_t seed);
  // Parses `text` as level `number` (its target list is read from the shipped assets).
  void Load(const std::string& text, int number = 1);
  // Builds the board of the loaded level and fills it, without running a frame.
  void Build();
  // Build(), then frames until the first fill has ended (input unblocked).
  void BuildAndFill();
  // Prepares the shipped level `number` as the game does (status PrepareGame, then
  // WaitForPopup) and runs frames until the first fill has ended.
  void PlayLevel(int number);
  void RunFrames(int count) { world_->RunFrames(count); }
  // Frames until `done` holds, at most `limit`; false when it never did.
  template <class F>
  bool RunUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      world_->RunFrames(1);
    }
    return done();
  }

  Square* Cell(int col, int row) const { return lm->GetSquare(col, row, false); }
  Item* PieceAt(int col, int row) const {
    Square* s = Cell(col, row);
    return s ? s->item.get() : nullptr;
  }
  engine::testing::TestWorld& world() { return *world_; }

  LevelManager* lm = nullptr;

 private:
  std::unique_ptr<engine::testing::TestWorld> world_;
};

// A level text with the given size, mode and rows (other keys fixed).
std::string LevelText(const std::string& rows, int cols, int rowsCount, int mode = 0,
                      int colours = 5, const std::string& limit = "0/25");
