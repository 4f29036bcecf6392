// The frame loop: the fixed order of phases every frame runs through.
#include "engine/core/frame_loop.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/input.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {

struct HookEntry {
  int id;
  FrameHook hook;
  std::shared_ptr<std::function<void()>> fn;  // shared: stays alive if it removes itself
};

std::vector<HookEntry>& Hooks() {
  static std::vector<HookEntry> hooks;
  return hooks;
}

int nextHookId = 0;

// More fixed steps than this in one frame means the game cannot keep up; the rest is dropped
// instead of spiralling (with the 1/3 s delta cap this only happens at high time scales).
constexpr int kMaxFixedStepsPerFrame = 50;

}  // namespace

int FrameLoop::AddHook(FrameHook hook, std::function<void()> fn) {
  Hooks().push_back(
      HookEntry{++nextHookId, hook, std::make_shared<std::function<void()>>(std::move(fn))});
  return nextHookId;
}

void FrameLoop::RemoveHook(int id) {
  std::erase_if(Hooks(), [id](const HookEntry& h) { return h.id == id; });
}

void FrameLoop::RunHooks(FrameHook hook) {
  // By index: a hook may add or remove hooks.
  for (size_t i = 0; i < Hooks().size(); ++i) {
    if (Hooks()[i].hook != hook) continue;
    std::shared_ptr<std::function<void()>> fn = Hooks()[i].fn;
    (*fn)();
  }
}

void FrameLoop::RunFrame(float unscaledDeltaSeconds) {
  inFrame_ = true;
  float unscaled = std::max(unscaledDeltaSeconds, 0.0f);
  float scaled = std::min(unscaled, Time::kMaximumDeltaTime) * Time::timeScale_;
  ++Time::frameCount_;
  Time::unscaledDelta_ = unscaled;
  Time::unscaledTime_ += unscaled;
  Time::delta_ = scaled;
  Time::time_ += scaled;

  Input::BeginFrame();
  RunHooks(FrameHook::AfterInput);

  // Fixed steps catch fixed time up with scaled time.
  constexpr double kStep = Time::kFixedDeltaTime;
  int steps = 0;
  while (Time::fixedTime_ + kStep <= Time::time_ + 1e-9) {
    if (++steps > kMaxFixedStepsPerFrame) {
      Time::fixedTime_ = Time::time_;
      break;
    }
    Time::fixedTime_ += kStep;
    RoutineScheduler::BeginFixedStep();
    Time::inFixedStep_ = true;
    World::RunPhase(World::Phase::FixedUpdate);
    RoutineScheduler::Resume(ResumePoint::AfterFixedStep);
    Time::inFixedStep_ = false;
    RunHooks(FrameHook::AfterFixedStep);
  }

  World::RunPhase(World::Phase::Update);
  RoutineScheduler::Resume(ResumePoint::AfterUpdate);
  Animator::UpdateAll(scaled, unscaled);
  World::RunPhase(World::Phase::LateUpdate);
  RunHooks(FrameHook::Render);
  RoutineScheduler::Resume(ResumePoint::EndOfFrame);
  RunHooks(FrameHook::EndOfFrame);
  World::ProcessDestroys();
  inFrame_ = false;
  SceneManager::ProcessPendingLoad();
}

}  // namespace engine
