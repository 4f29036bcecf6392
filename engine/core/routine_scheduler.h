// Runs routines: starting them, resuming them at the frame's resumption points, and ending them
// with their owners. Internal to the engine.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Component;

enum class ResumePoint { AfterFixedStep, AfterUpdate, EndOfFrame };

class RoutineScheduler {
 public:
  // Takes over `routine`, runs it to its first wait and returns its handle (empty when it
  // finished at once or could not start).
  static RoutineHandle Start(Component& owner, Routine routine);
  // Like Start for a coroutine frame already released from its Routine; returns its state.
  static std::shared_ptr<detail::RoutineState> StartFrame(Component& owner, Routine::Frame frame);
  // Resumes every routine whose wait is over at `point`.
  static void Resume(ResumePoint point);
  // Ends a routine: it is never resumed again; its frame is freed now or, while it is running,
  // as soon as it suspends.
  static void Kill(detail::RoutineState& state);
  static void KillAll(Component& owner);
  // Kills every routine (tests and shutdown).
  static void Reset();
  static size_t runningCount();

  // Called from the awaiters when a routine suspends.
  static void SetWait(detail::RoutineState& state, detail::WaitKind kind);
  static uint64_t fixedStepCount() { return fixedSteps_; }
  static void BeginFixedStep() { ++fixedSteps_; }

 private:
  static bool Due(detail::RoutineState& s, ResumePoint point);
  static void Step(detail::RoutineState& s);
  static void Finish(detail::RoutineState& s);

  static inline std::vector<std::shared_ptr<detail::RoutineState>> routines_;
  static inline size_t finishedCount_ = 0;
  static inline bool resuming_ = false;
  static inline ResumePoint currentPoint_ = ResumePoint::AfterUpdate;
  static inline uint64_t fixedSteps_ = 0;
};

}  // namespace engine
