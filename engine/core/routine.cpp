// The waits a routine can await, and Routine's ownership of its coroutine frame.
#include "engine/core/routine.h"

#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace engine {

using detail::WaitKind;

// Connects co_await to the scheduler. Each wait finds the RoutineState through the coroutine's
// promise, lets SetWait record the kind of wait and the earliest frame, and then adds its own
// detail: a time, a predicate or the awaited routine. Nothing here resumes a coroutine; the
// scheduler does that later by checking the state. A Routine owns its frame only until the frame
// is released or awaited, and destroys it otherwise.
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (frame_) frame_.destroy();
    frame_ = other.frame_;
    other.frame_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (frame_) frame_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Frame parent) {
  auto& parentState = *parent.promise().state;
  if (!child || !parentState.owner) return false;
  Frame frame = child;
  // StartFrame takes over the frame, so the awaiter must not keep a second handle to it.
  child = nullptr;
  started = RoutineScheduler::StartFrame(*parentState.owner, frame);
  if (!started || started->finished) return false;  // ended at once: carry on without waiting
  parentState.awaited = started;
  RoutineScheduler::SetWait(parentState, WaitKind::Routine);
  return true;
}

void RoutineHandle::Awaiter::await_suspend(Routine::Frame h) {
  auto& state = *h.promise().state;
  state.awaited = target;
  RoutineScheduler::SetWait(state, WaitKind::Routine);
}

void WaitForSeconds::await_suspend(Routine::Frame h) const {
  auto& state = *h.promise().state;
  RoutineScheduler::SetWait(state, WaitKind::ScaledSeconds);
  // An absolute end time: a 0.5 s wait begun at 2.0 is due at 2.5.
  state.resumeAt = Time::timeAsDouble() + static_cast<double>(seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Frame h) const {
  auto& state = *h.promise().state;
  RoutineScheduler::SetWait(state, WaitKind::UnscaledSeconds);
  state.resumeAt = Time::unscaledTimeAsDouble() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Routine::Frame h) const {
  RoutineScheduler::SetWait(*h.promise().state, WaitKind::NextFrame);
}

void WaitForFixedUpdate::await_suspend(Routine::Frame h) const {
  RoutineScheduler::SetWait(*h.promise().state, WaitKind::FixedStep);
}

void WaitForEndOfFrame::await_suspend(Routine::Frame h) const {
  RoutineScheduler::SetWait(*h.promise().state, WaitKind::EndOfFrame);
}

void WaitUntil::await_suspend(Routine::Frame h) {
  auto& state = *h.promise().state;
  RoutineScheduler::SetWait(state, WaitKind::Until);
  state.predicate = std::move(predicate);
  // WaitUntil and WaitWhile share one wait kind and differ only in the predicate value that ends
  // the wait.
  state.expected = true;
}

void WaitWhile::await_suspend(Routine::Frame h) {
  auto& state = *h.promise().state;
  RoutineScheduler::SetWait(state, WaitKind::Until);
  state.predicate = std::move(predicate);
  state.expected = false;
}

}  // namespace engine
