// The player's moves: the hint search on a 9x9 board that holds no move (the search walks every
// colour, cell and pattern), on its own and with the snapshot of a real board; and autoplay of a
// 30-move 9x9 level to its end (levels per CPU second).
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "board/ai.h"
#include "board/hint_search.h"
#include "level/board_text.h"
#include "tools/prismdrop-sim/autoplay.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace {

// Four colours in a pattern that leaves no swap making a line: (col + 2 * (row % 2)) % 4.
int NoMoveColour(int col, int row) {
  return (col + 2 * (row % 2)) % 4;
}

void BM_HintSearchNoMove9x9(benchmark::State& state) {
  HintBoard board(9, 9);
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 9; ++col)
      board.colors[static_cast<std::size_t>(board.Index(col, row))] = NoMoveColour(col, row);
  if (FindHintMove(board, 6)) {
    state.SkipWithError("the board has a move");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindHintMove(board, 6));
}
BENCHMARK(BM_HintSearchNoMove9x9)->Unit(benchmark::kMicrosecond);

// The game's search as the hint routine runs it: a snapshot of the level engine's cells, then
// the patterns.
void BM_HintSearchOnLevelBoardNoMove9x9(benchmark::State& state) {
  sim::Session session;
  std::string error;
  if (!session.LoadLevel("Levels/1", false, nullptr, 1, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::vector<PieceToken>> layout(9, std::vector<PieceToken>(9));
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
          *ParsePieceToken(std::to_string(NoMoveColour(col, row)), error);
    }
  }
  if (!session.PlaceBoard(layout, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const LevelManager& lm = session.level();
  const int colours = AI::SearchColours();
  if (FindHintMove(AI::Snapshot(lm), colours)) {
    state.SkipWithError("the board has a move");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindHintMove(AI::Snapshot(lm), colours));
}
BENCHMARK(BM_HintSearchOnLevelBoardNoMove9x9)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Level 3: 9x9, 30 moves, a block goal. One complete level (set-up, play, end bonus) per
// iteration, a new seed each time.
void BM_Autoplay30Moves9x9(benchmark::State& state) {
  uint64_t seed = 1;
  int levels = 0;
  const double start = CpuSeconds();
  for (auto _ : state) {
    const sim::AutoplayReport r = sim::Autoplay("Levels/3", 1, seed++);
    if (!r.error.empty()) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    ++levels;
  }
  state.counters["levelsPerCpuSecond"] = levels / (CpuSeconds() - start);
}
BENCHMARK(BM_Autoplay30Moves9x9)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

}  // namespace prismdrop

BENCHMARK_MAIN();
