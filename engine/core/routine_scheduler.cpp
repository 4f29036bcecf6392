// Routine bookkeeping and the three resumption passes of a frame.
#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

using detail::RoutineState;
using detail::WaitKind;

namespace {

// Float frame deltas summed in double can land a hair short of a wait's end; this much earlier
// still counts as reached, so a 0.5 s wait in 0.1 s frames ends in the fifth frame.
constexpr double kTimeEpsilon = 1e-5;

std::string RoutineHandlerName(const RoutineState& s) {
  std::string where = s.owner ? HandlerName(*s.owner, "routine") : std::string("routine");
  return "Routine " + std::string(s.name) + " (" + where + ")";
}

}  // namespace

// Release empties the Routine, so its destructor leaves the frame alone and the scheduler becomes
// the one to free it.
RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Frame frame = routine.Release();
  if (!frame) return {};
  auto state = StartFrame(owner, frame);
  if (!state || state->finished) return {};
  return RoutineHandle(std::move(state));
}

std::shared_ptr<RoutineState> RoutineScheduler::StartFrame(Component& owner, Routine::Frame frame) {
  // Refuses only when the object itself is inactive: a disabled component on an active object may
  // still start routines. The frame has no other owner by now, so it is destroyed here.
  if (!owner.isActiveAndEnabled() && !owner.gameObject().activeInHierarchy()) {
    LogWarning("Routine: ", frame.promise().name, " not started: \"", owner.name(),
               "\" is inactive");
    frame.destroy();
    return nullptr;
  }
  auto state = std::make_shared<RoutineState>();
  state->frame = frame;
  state->owner = &owner;
  state->name = frame.promise().name;
  // Must come before the first Step, because the awaiters reach the state through the promise.
  frame.promise().state = state;
  auto& own = owner.routines_;
  if (own.size() >= 8) {
    std::erase_if(own, [](const auto& r) { return r->finished; });
  }
  own.push_back(state);
  // Both lists hold the state before it first runs, so a routine that stops its owner's routines
  // in its first step is found as well.
  routines_.push_back(state);
  Step(*state);
  return state;
}

// By default a wait may end one frame later at the earliest: begun in frame 7, it gets minFrame 8,
// even for a wait of zero seconds.
void RoutineScheduler::SetWait(RoutineState& state, WaitKind kind) {
  state.wait = kind;
  state.minFrame = Time::frameCount() + 1;
  if (kind == WaitKind::FixedStep) {
    // Inside FixedUpdate the current step's pass is still ahead; elsewhere wait for the next step.
    bool stepPassAhead =
        Time::inFixedTimeStep() && !(resuming_ && currentPoint_ == ResumePoint::AfterFixedStep);
    // Here resumeAt holds a step count, not a time. With fixedSteps_ at 5, a wait begun inside
    // FixedUpdate is due at 5, and one begun elsewhere at 6.
    state.resumeAt = static_cast<double>(fixedSteps_ + (stepPassAhead ? 0 : 1));
  } else if (kind == WaitKind::EndOfFrame) {
    // A wait begun during the end pass belongs to the next frame; one begun earlier can still end
    // in this one.
    bool inEndPass = resuming_ && currentPoint_ == ResumePoint::EndOfFrame;
    state.minFrame = Time::frameCount() + (inEndPass ? 1 : 0);
  }
}

bool RoutineScheduler::Due(RoutineState& s, ResumePoint point) {
  switch (s.wait) {
    case WaitKind::ScaledSeconds:
      return point == ResumePoint::AfterUpdate && Time::frameCount() >= s.minFrame &&
             Time::timeAsDouble() + kTimeEpsilon >= s.resumeAt;
    case WaitKind::UnscaledSeconds:
      return point == ResumePoint::AfterUpdate && Time::frameCount() >= s.minFrame &&
             Time::unscaledTimeAsDouble() + kTimeEpsilon >= s.resumeAt;
    case WaitKind::NextFrame:
      return point == ResumePoint::AfterUpdate && Time::frameCount() >= s.minFrame;
    case WaitKind::FixedStep:
      return point == ResumePoint::AfterFixedStep && static_cast<double>(fixedSteps_) >= s.resumeAt;
    case WaitKind::EndOfFrame:
      return point == ResumePoint::EndOfFrame && Time::frameCount() >= s.minFrame;
    case WaitKind::Until: {
      // Tested before the predicate is called, so user code runs only in the pass where its answer
      // counts.
      if (point != ResumePoint::AfterUpdate || Time::frameCount() < s.minFrame) return false;
      bool value = false;
      bool ok = RunGuarded([&] { value = s.predicate(); },
                           [&] { return RoutineHandlerName(s) + " wait condition"; });
      if (!ok) {
        Kill(s);
        return false;
      }
      return value == s.expected;
    }
    case WaitKind::Routine:
      // A child awaited directly stands after its parent in routines_, so the parent sees its end
      // in the next AfterUpdate pass. A routine started after the one it awaits can go on in the
      // same pass.
      return point == ResumePoint::AfterUpdate && (!s.awaited || s.awaited->finished);
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::Step(RoutineState& s) {
  if (s.finished || !s.frame) return;
  // The old wait is cleared before resuming, since the awaiters write the new one during resume();
  // clearing afterwards would erase it.
  s.wait = WaitKind::None;
  s.predicate = nullptr;
  s.awaited.reset();
  // While this is set, Kill only marks the state, and the frame is freed below once resume() has
  // returned.
  s.running = true;
  s.frame.resume();
  s.running = false;
  auto frame = Routine::Frame::from_address(s.frame.address());
  if (frame.done() && !s.killed) {
    if (frame.promise().error) {
      // The promise stored the exception, so it never left resume(); rethrowing it here is how its
      // message is read.
      try {
        std::rethrow_exception(frame.promise().error);
      } catch (const std::exception& e) {
        ReportHandlerFailure(RoutineHandlerName(s), e.what());
      } catch (...) {
        ReportHandlerFailure(RoutineHandlerName(s), "unknown exception");
      }
    }
    Finish(s);
  } else if (s.killed) {
    Finish(s);
  }
}

void RoutineScheduler::Finish(RoutineState& s) {
  if (!s.finished) {
    s.finished = true;
  }
  ++finishedCount_;
  s.predicate = nullptr;
  s.awaited.reset();
  if (s.frame) {
    auto frame = s.frame;
    // Cleared before destroy(), because destructors of the coroutine's locals may call Kill on
    // this same routine, which then returns at once.
    s.frame = nullptr;
    frame.destroy();
  }
}

void RoutineScheduler::Kill(RoutineState& s) {
  if (s.killed || (s.finished && !s.frame)) return;
  s.killed = true;
  // Set even while the routine is still running, so handles and waiting routines see it as ended
  // right away.
  s.finished = true;
  if (!s.running) Finish(s);
}

void RoutineScheduler::KillAll(Component& owner) {
  // Copy: killing frees frames whose destructors may start or stop other routines.
  auto own = std::move(owner.routines_);
  // A moved-from vector has no guaranteed content; clearing it gives routines started during the
  // loop an empty list to join.
  owner.routines_.clear();
  for (auto& r : own) Kill(*r);
}

void RoutineScheduler::Resume(ResumePoint point) {
  bool outer = !resuming_;
  ResumePoint previous = currentPoint_;
  resuming_ = true;
  currentPoint_ = point;
  const size_t count = routines_.size();  // routines started during the pass wait for the next
  for (size_t i = 0; i < count; ++i) {
    // Starting a routine can reallocate the vector, so the loop uses an index and a pointer to the
    // state, which does not move.
    RoutineState* s = routines_[i].get();
    if (s->finished || s->running) continue;
    if (Due(*s, point)) Step(*s);
  }
  currentPoint_ = previous;
  // Only the outermost pass removes entries; a nested one would shift the indices of the loop
  // around it.
  if (outer) {
    resuming_ = false;
    // Drop finished routines once they make up a good part of the list (keeps order).
    if (finishedCount_ > 64 && finishedCount_ * 4 > routines_.size()) {
      // With 65 finished routines, a list of 200 is cleaned (260 > 200) while a list of 300 is
      // left for later.
      std::erase_if(routines_, [](const auto& r) { return r->finished && !r->running; });
      finishedCount_ = 0;
    }
  }
}

void RoutineScheduler::Reset() {
  auto all = std::move(routines_);
  routines_.clear();
  // Frees the frames without going through Finish, so the finished count is set to zero
  // afterwards. States still listed by their owners are marked killed, and a later KillAll skips
  // them.
  for (auto& r : all) {
    r->killed = true;
    r->finished = true;
    r->running = false;
    if (r->frame) {
      auto frame = r->frame;
      r->frame = nullptr;
      frame.destroy();
    }
  }
  finishedCount_ = 0;
  resuming_ = false;
  fixedSteps_ = 0;
}

size_t RoutineScheduler::runningCount() {
  size_t n = 0;
  // Finished routines stay in the list until the next cleanup, so its size would be too high.
  for (const auto& r : routines_) n += r->finished ? 0 : 1;
  return n;
}

}  // namespace engine
