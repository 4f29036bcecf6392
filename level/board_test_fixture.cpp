// The board test fixture.
#include "level/board_test_fixture.h"

#include <sstream>

#include "engine/core/component_registry.h"
#include "engine/core/prefab.h"
#include "engine/core/settings.h"
#include "level/level_components.h"

namespace prismdrop {

// Puts a level engine into a fresh test world and brings it to a playable board. After Reset a
// test either calls Load and then Build or BuildAndFill, which need the parsed size and squares,
// or calls PlayLevel, which goes through the game's own status changes.
void BoardTest::Reset(uint64_t seed) {
  // Ended first, because the assignment below would otherwise construct the new world while the
  // old one still exists.
  world_.reset();
  LevelListeners::Reset();
  world_ = std::make_unique<engine::testing::TestWorld>(seed);
  // Runs once per process: resetting the engine keeps registered component types, so later worlds
  // find them in place.
  static const bool registered = [] {
    // The test world has registered the engine's components.
    auto& registry = engine::ComponentRegistry::Instance();
    RegisterLevelComponents(registry);
    return true;
  }();
  (void)registered;
  engine::GameObject* obj = engine::Instantiate("Prefabs/Board/level_manager");
  ASSERT_NE(obj, nullptr);
  lm = obj->GetComponent<LevelManager>();
  ASSERT_NE(lm, nullptr);
}

TestLevelListener& BoardTest::links() {
  if (!links_) {
    auto* listener =
        engine::GameObject::Create("TestLevelListener")->AddComponent<TestLevelListener>();
    LevelListeners::Add(*listener, *listener);
    links_ = listener;
  }
  return *links_;
}

void BoardTest::Load(const std::string& text, int number) {
  lm->currentLevel = number;
  lm->ProcessGameDataFromString(text);
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_TRUE(lm->levelLoaded) << lm->lastParse().error;
}

void BoardTest::Build() {
  lm->GameField->transform().position({0.f, 0.f, 0.f});
  lm->squaresArray.assign(static_cast<std::size_t>(lm->maxCols * lm->maxRows), SquareRef{});
  lm->TargetBlocks(CountTargetBlocks(lm->levelSquaresFile));
  lm->GameStatus = GameState::WaitForPopup;
  lm->InitLevel();
}

void BoardTest::BuildAndFill() {
  Build();
  ASSERT_TRUE(RunUntil([&] { return !lm->DragBlocked(); }));
}

void BoardTest::PlayLevel(int number) {
  // Stored before the PrepareGame status, since the level has to be loaded by the time that call
  // returns.
  engine::Settings::SetInt("OpenLevel", number);
  lm->gameStatus(GameState::PrepareGame);
  ASSERT_TRUE(lm->levelLoaded);
  lm->gameStatus(GameState::WaitForPopup);
  ASSERT_TRUE(RunUntil([&] { return !lm->DragBlocked(); }));
}

std::string LevelText(const std::string& rows, int cols, int rowsCount, int mode, int colours,
                      const std::string& limit) {
  std::ostringstream out;
  // For 3 columns and 2 rows with the defaults, the text starts with MODE 0, SIZE 3/2, LIMIT 0/25
  // and COLOR LIMIT 5, each on its own line.
  out << "MODE " << mode << "\nSIZE " << cols << "/" << rowsCount << "\nLIMIT " << limit
      << "\nCOLOR LIMIT " << colours << "\nSTARS 100/200/300\n"
      << rows;
  return out.str();
}

}  // namespace prismdrop
