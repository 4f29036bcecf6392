// Test fixture for board code: a fresh engine with the level engine of the shipped prefab, and
// helpers that parse a level from text, build and fill its board, and run frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "board/item.h"
#include "board/square.h"
#include "engine/testing/test_world.h"
#include "level/level_listener.h"
#include "level/level_manager.h"

namespace prismdrop {

// A level listener for tests: each call runs its function when the test set one; the settings
// answer what the test put in.
class TestLevelListener : public engine::Component, public LevelListener {
 public:
  std::function<void(GameState)> checkAdsEvents;
  std::function<void(int)> addLife;
  std::function<void()> showRate;
  std::function<void(BoostType)> spendBoost;
  std::function<void(float)> updateScoreBar;
  int rateEvery = 0;
  bool losesLifeEveryGame = false;

  void CheckAdsEvents(GameState state) override { Run(checkAdsEvents, state); }
  void AddLife(int count) override { Run(addLife, count); }
  void ShowRate() override { Run(showRate); }
  void SpendBoost(BoostType boost) override { Run(spendBoost, boost); }
  void UpdateScoreBar(float fraction) override { Run(updateScoreBar, fraction); }
  int RateEvery() const override { return rateEvery; }
  bool LosesLifeEveryGame() const override { return losesLifeEveryGame; }

 private:
  template <class F, class... A>
  static void Run(const F& f, A... args) {
    if (f) f(args...);
  }
};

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
  // The test's level listener, registered on first use (a fresh one after each Reset).
  TestLevelListener& links();

  LevelManager* lm = nullptr;

 private:
  std::unique_ptr<engine::testing::TestWorld> world_;
  engine::Handle<TestLevelListener> links_;
};

// A level text with the given size, mode and rows (other keys fixed).
std::string LevelText(const std::string& rows, int cols, int rowsCount, int mode = 0,
                      int colours = 5, const std::string& limit = "0/25");

}  // namespace prismdrop
