// Cost of the engine core per frame: routines waiting on timers, the component walk, handles.
// Goal: 10,000 routines waiting on timers resumed in well under 1 ms per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/testing/test_world.h"

namespace {

using namespace engine;

class Waiter : public Component {
 public:
  int wakes = 0;
  // Sleeps a random 0.1-1 s between wake-ups, like a piece's idle or a HUD poll.
  Routine Poll() {
    while (true) {
      co_await WaitForSeconds(Random::Range(0.1f, 1.0f));
      ++wakes;
    }
  }
  // Wakes every frame: the worst case for the scheduler.
  Routine EveryFrame() {
    while (true) {
      co_await NextFrame();
      ++wakes;
    }
  }
};

class Mover : public Component {
 public:
  float phase = 0.0f;

 protected:
  void Update() override {
    phase += 0.01f;
    Vector3 p = transform().localPosition();
    transform().localPosition({p.x, p.y + (phase > 1.0f ? -0.001f : 0.001f), p.z});
  }
};

void RunRoutines(benchmark::State& state, bool everyFrame) {
  testing::TestWorld world;
  const int count = static_cast<int>(state.range(0));
  GameObject* holder = GameObject::Create("Holder");
  auto* waiter = holder->AddComponent<Waiter>();
  for (int i = 0; i < count; ++i) {
    waiter->StartRoutine(everyFrame ? waiter->EveryFrame() : waiter->Poll());
  }
  world.RunFrames(120);  // spread the wake-ups out
  int before = waiter->wakes;
  for (auto _ : state) FrameLoop::RunFrame(1.0f / 60.0f);
  state.counters["routines"] = count;
  state.counters["wakes/frame"] = benchmark::Counter(static_cast<double>(waiter->wakes - before) /
                                                     static_cast<double>(state.iterations()));
}

void BM_RoutinesWaitingOnTimers(benchmark::State& state) {
  RunRoutines(state, false);
}
BENCHMARK(BM_RoutinesWaitingOnTimers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RoutinesResumedEveryFrame(benchmark::State& state) {
  RunRoutines(state, true);
}
BENCHMARK(BM_RoutinesResumedEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The component walk of a board-sized scene: objects with an Update that moves them.
void BM_FrameWithMovingObjects(benchmark::State& state) {
  testing::TestWorld world;
  GameObject* root = GameObject::Create("Field");
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* obj = GameObject::Create("Item", root);
    obj->AddComponent<Mover>();
  }
  world.RunFrames(2);
  for (auto _ : state) FrameLoop::RunFrame(1.0f / 60.0f);
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithMovingObjects)->Arg(250)->Arg(2500)->Unit(benchmark::kMicrosecond);

void BM_HandleLookup(benchmark::State& state) {
  testing::TestWorld world;
  std::vector<ObjectRef> refs;
  for (int i = 0; i < 1000; ++i) refs.emplace_back(GameObject::Create("o"));
  for (auto _ : state) {
    int alive = 0;
    for (const ObjectRef& r : refs) alive += r ? 1 : 0;
    benchmark::DoNotOptimize(alive);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HandleLookup);

}  // namespace

BENCHMARK_MAIN();
