// One frame of the game: input -> fixed steps -> Update -> routines -> animators -> LateUpdate
// -> render -> end of frame (end-of-frame routines, destroys, scene loads). Backends call
// RunFrame with the frame's real duration; tests pass a fixed delta and run as fast as the CPU
// allows.
#pragma once

#include <functional>

namespace engine {

enum class FrameHook {
  AfterInput,      // input state is fresh (UI pointer dispatch)
  AfterFixedStep,  // after each fixed step's FixedUpdate (physics bodies)
  Render,          // draw the frame
  EndOfFrame,      // after end-of-frame routines, before destroys
};

class FrameLoop {
 public:
  // Advances one frame by `unscaledDeltaSeconds` (negative becomes 0; scaled time advances by
  // at most Time::kMaximumDeltaTime times timeScale).
  static void RunFrame(float unscaledDeltaSeconds);
  // True while RunFrame is running.
  static bool inFrame() { return inFrame_; }

  // Adds a function called at `hook` every frame; returns an id for RemoveHook.
  static int AddHook(FrameHook hook, std::function<void()> fn);
  static void RemoveHook(int id);

 private:
  static void RunHooks(FrameHook hook);
  static inline bool inFrame_ = false;
};

}  // namespace engine
