// Routines: long behaviour written as a C++20 coroutine owned by a component.
//
//   Routine Blink() {
//     while (true) {
//       co_await WaitForSeconds(0.5f);  // scaled game time: stands still while timeScale is 0
//       ...
//     }
//   }
//   ... StartRoutine(Blink());
//
// Starting a routine runs it at once up to its first wait. It dies with its owner (destroyed or
// deactivated), never resumes into a destroyed object, and can be stopped. Resumption points in a
// frame: scaled/unscaled seconds, next frame, predicates and awaited routines after Update; fixed
// steps right after each fixed step; end of frame after rendering. A wait resumed after Update
// never resumes in the frame it began.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <source_location>

namespace engine {

class Component;

namespace detail {

enum class WaitKind : uint8_t {
  None,             // running or not yet started
  ScaledSeconds,    // until Time::time() reaches resumeAt
  UnscaledSeconds,  // until Time::unscaledTime() reaches resumeAt
  NextFrame,
  FixedStep,
  EndOfFrame,
  Until,    // until predicate() == expected
  Routine,  // until `awaited` finishes
};

// Shared by the scheduler, the owner's list and RoutineHandles.
struct RoutineState {
  std::coroutine_handle<> frame;
  Component* owner = nullptr;
  const char* name = "routine";  // the coroutine function, for log lines
  WaitKind wait = WaitKind::None;
  bool running = false;   // inside resume(); its frame must not be destroyed now
  bool finished = false;  // ran to its end, failed, or was stopped
  bool killed = false;    // stopped or its owner went away: never resumed again
  double resumeAt = 0.0;
  uint64_t minFrame = 0;  // first frame in which a post-Update wait may resume
  std::function<bool()> predicate;
  bool expected = true;
  std::shared_ptr<RoutineState> awaited;
};

}  // namespace detail

// The coroutine type. A Routine does nothing until it is handed to Component::StartRoutine (or
// awaited inside another routine, which starts it with the same owner and waits for its end).
class Routine {
 public:
  struct promise_type {
    explicit promise_type(std::source_location where = std::source_location::current())
        : name(where.function_name()) {}
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    const char* name = "routine";
    std::exception_ptr error;
    std::shared_ptr<detail::RoutineState> state;
  };
  using Frame = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : frame_(other.frame_) { other.frame_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // a routine never started is simply discarded

  // Awaiting a routine starts it with the awaiting routine's owner and waits for its end.
  struct ChildAwaiter {
    Frame child;
    std::shared_ptr<detail::RoutineState> started;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Frame parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && {
    ChildAwaiter a{frame_, nullptr};
    frame_ = nullptr;
    return a;
  }

 private:
  friend class RoutineScheduler;
  explicit Routine(Frame frame) : frame_(frame) {}
  Frame Release() {
    Frame h = frame_;
    frame_ = nullptr;
    return h;
  }
  Frame frame_;
};

// A running routine, as returned by StartRoutine. Empty after the routine ends. Awaitable:
// `co_await handle;` waits until that routine finishes (or is stopped).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : state_(std::move(state)) {}

  bool isRunning() const { return state_ && !state_->finished; }
  explicit operator bool() const { return isRunning(); }
  const std::shared_ptr<detail::RoutineState>& state() const { return state_; }

  struct Awaiter {
    std::shared_ptr<detail::RoutineState> target;
    bool await_ready() const noexcept { return !target || target->finished; }
    void await_suspend(Routine::Frame h);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

// --- Waits ---

// Seconds of scaled game time (Time::time()); frozen while timeScale is 0.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Frame h) const;
  void await_resume() const noexcept {}
};

// Seconds of unscaled time; runs on while the game is paused.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Frame h) const;
  void await_resume() const noexcept {}
};

// Resumes after Update in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Frame h) const;
  void await_resume() const noexcept {}
};

// Resumes right after the next fixed step (0.02 s of scaled time; none while timeScale is 0).
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Frame h) const;
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after rendering.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Frame h) const;
  void await_resume() const noexcept {}
};

// Continues at once when the predicate already holds, otherwise checks it after every Update.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Frame h);
  void await_resume() const noexcept {}
};

// Waits while the predicate holds (checked like WaitUntil).
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Frame h);
  void await_resume() const noexcept {}
};

}  // namespace engine
