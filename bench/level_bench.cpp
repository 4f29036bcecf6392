// Level engine speed: parsing a 9x9 level file, and building and filling a 9x9 board (every cell,
// layer, border piece and piece object made, before any frame runs).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/testing/test_world.h"
#include "level/level_components.h"
#include "level/level_file.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

void BM_ParseLevel9x9(benchmark::State& state) {
  const auto text = engine::Resources::LoadText("Levels/0");
  if (!text) {
    state.SkipWithError("no Levels/0");
    return;
  }
  for (auto _ : state) {
    LevelDefinition def;
    benchmark::DoNotOptimize(ParseLevelText(*text, def));
  }
}
BENCHMARK(BM_ParseLevel9x9);

void BM_BuildAndFill9x9(benchmark::State& state) {
  static const bool registered = [] {
    // The test world registers the engine's own components.
    RegisterLevelComponents(engine::ComponentRegistry::Instance());
    return true;
  }();
  (void)registered;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::testing::TestWorld>(1);
    engine::GameObject* obj = engine::Instantiate("Prefabs/Board/level_manager");
    LevelManager* lm = obj ? obj->GetComponent<LevelManager>() : nullptr;
    if (!lm) {
      state.SkipWithError("no level engine");
      return;
    }
    const int level = static_cast<int>(state.range(0));
    lm->currentLevel = level;
    lm->LoadDataFromLocal(level);
    lm->squaresArray.assign(81, SquareRef{});
    lm->GameStatus = GameState::WaitForPopup;
    engine::Resources::LoadJsonCached("Prefabs/Board/square");  // templates read once, as in play
    state.ResumeTiming();
    lm->InitLevel();
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
// Level 0: the showcase with holes, blocks and obstacles; level 1: a full board of pieces.
BENCHMARK(BM_BuildAndFill9x9)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace prismdrop

BENCHMARK_MAIN();
