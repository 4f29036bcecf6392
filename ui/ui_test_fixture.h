// Test fixture for the popups and the HUD: a fresh engine with every game layer's components
// registered, the session counters at their start values, named sound clips, and the scene "game"
// with the level engine, the wallet, the level screen and the popups built from the shipped
// templates.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"
#include "level/level_manager.h"

namespace prismdrop {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the scene `name` with `levelButtons` buttons under "Levels".
  void LoadGame(int levelButtons = 4, const std::string& name = "game");
  // Makes `level` the open level, builds the scene "game" and loads that level into the level
  // engine: the map with a level chosen, where most popup and HUD tests start.
  void LoadGameAtLevel(int level);
  // The number of the session state called `name` ("S_IDLE", "S_GAME", ...).
  static int State(const char* name);
  // Shows the object at `path` (a panel) and runs `seconds` of frames.
  void Show(const std::string& path, float seconds = 0.5f);
  engine::GameObject& Object(const std::string& path) { return world_->Get(path); }
  bool IsShown(const std::string& path) { return Object(path).activeSelf(); }
  // Calls a handler by name on the panel at `path`, as its button or animation would.
  void Call(const std::string& path, const std::string& method, const std::string& arg = "");
  void RunSeconds(float seconds) { world_->RunSeconds(seconds); }
  void RunFrames(int count) { world_->RunFrames(count); }
  std::vector<std::string> TakeSounds();
  engine::testing::TestWorld& world() { return *world_; }
  LevelManager& lm() { return *LevelManager::THIS; }

 private:
  std::unique_ptr<engine::testing::TestWorld> world_;
};

}  // namespace prismdrop
