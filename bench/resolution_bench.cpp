// Board resolution speed: the combination search on a full 9x9 board, and one frame of a 9x9
// board in the middle of a cascade, logic only and with offscreen drawing at 540x960.
//
// With PRISMDROP_BENCH_PNG set to a folder, the drawing benchmark also writes a few frames of its
// first cascade there (cascade_NN.png), to look at what a player sees.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board/combine_manager.h"
#include "board/item.h"
#include "board/square.h"
#include "engine/core/component_registry.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/graphics/camera.h"
#include "engine/testing/test_world.h"
#include "level/board_view_camera.h"
#include "level/level_components.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

void RegisterOnce() {
  static const bool registered = [] {
    // The test world registers the engine's own components.
    RegisterLevelComponents(engine::ComponentRegistry::Instance());
    return true;
  }();
  (void)registered;
}

// A 9x9 level of plain cells in play, its board built, filled and slid in.
struct Board9x9 {
  std::unique_ptr<engine::testing::TestWorld> world;
  LevelManager* lm = nullptr;
  engine::Camera* camera = nullptr;

  explicit Board9x9(bool display) {
    RegisterOnce();
    world = std::make_unique<engine::testing::TestWorld>(7);
    if (display) world->EnableDisplay({540, 960});
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    engine::GameObject* obj = engine::Instantiate("Prefabs/Board/level_manager");
    lm = obj ? obj->GetComponent<LevelManager>() : nullptr;
    if (!lm) return;
    std::string text = "MODE 0\nSIZE 9/9\nLIMIT 0/30\nCOLOR LIMIT 5\nSTARS 100/200/300\n";
    for (int r = 0; r < 9; ++r) text += "10 10 10 10 10 10 10 10 10\n";
    lm->currentLevel = 1;
    lm->ProcessGameDataFromString(text);
    lm->GameField->transform().position({0.f, 0.f, 0.f});
    lm->squaresArray.assign(81, SquareRef{});
    lm->GameStatus = GameState::WaitForPopup;
    lm->InitLevel();
    world->RunSeconds(1.2f);
    FitCameraToBoard(*camera, *lm, 0.6f);
    lm->GameStatus = GameState::Playing;
  }

  // Three colours at random: lines everywhere, long ones and crossings included.
  void Scramble() {
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c)
        if (Square* s = lm->GetSquare(c, r, false); s && s->item)
          s->item->SetColor(engine::Random::Range(0, 3));
  }
};

void BM_GetCombine9x9(benchmark::State& state) {
  Board9x9 board(false);
  if (!board.lm) {
    state.SkipWithError("no level engine");
    return;
  }
  if (state.range(0) == 1) board.Scramble();
  CombineManager& search = board.lm->combineManager();
  for (auto _ : state) benchmark::DoNotOptimize(search.GetCombine());
  state.counters["combinations"] = static_cast<double>(search.GetCombine().size());
}
// 0: the filled board (no line); 1: three colours at random (many lines and crossings).
BENCHMARK(BM_GetCombine9x9)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One frame of 1/60 s while a cascade runs; a finished cascade is scrambled and restarted
// outside the timing.
void CascadeFrames(benchmark::State& state, bool display) {
  Board9x9 board(display);
  if (!board.lm) {
    state.SkipWithError("no level engine");
    return;
  }
  const char* pngDir = display ? std::getenv("PRISMDROP_BENCH_PNG") : nullptr;
  int shot = 0;
  int frame = 0;
  const auto restart = [&] {
    board.Scramble();
    board.lm->FindMatches();
    board.world->RunFrames(1);
  };
  restart();
  for (auto _ : state) {
    board.world->RunFrames(1);
    ++frame;
    if (board.lm->resolutionsRunning() == 0) {
      state.PauseTiming();
      if (pngDir) {
        // The quiet board, with the praise word of a long cascade; only the first is written.
        board.world->RunFrames(20);
        board.world->SavePng(std::filesystem::path(pngDir) / "cascade_end.png");
        pngDir = nullptr;
      }
      restart();
      state.ResumeTiming();
    } else if (pngDir && frame % 6 == 0 && shot < 24) {
      state.PauseTiming();
      const auto file =
          std::filesystem::path(pngDir) / ("cascade_" + std::to_string(shot++) + ".png");
      board.world->SavePng(file);
      state.ResumeTiming();
    }
  }
}

void BM_CascadeFrame9x9Logic(benchmark::State& state) {
  CascadeFrames(state, false);
}
BENCHMARK(BM_CascadeFrame9x9Logic)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CascadeFrame9x9Drawn540x960(benchmark::State& state) {
  CascadeFrames(state, true);
}
BENCHMARK(BM_CascadeFrame9x9Drawn540x960)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace prismdrop

BENCHMARK_MAIN();
