// Game time, sampled once per frame. Scaled time drives gameplay and stands still while
// timeScale is 0; unscaled time always follows the frame clock. All values are in seconds.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  static float time() { return static_cast<float>(time_); }  // scaled, since start
  static double timeAsDouble() { return time_; }
  static float deltaTime();  // scaled delta of this frame; the fixed step inside FixedUpdate
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float unscaledDeltaTime() { return unscaledDelta_; }
  static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static uint64_t frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixedStep_; }

  // Multiplier of scaled time; 0 pauses gameplay, 1 is normal speed. Negative values become 0.
  static float timeScale() { return timeScale_; }
  static void timeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }

  // Length of one fixed step, in scaled seconds.
  static constexpr float kFixedDeltaTime = 0.02f;
  // Longest frame the game advances by (a stall longer than this is clipped), in seconds.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  // Back to the start: zero times, scale 1 (tests and tools).
  static void Reset();

 private:
  friend class FrameLoop;

  static inline double time_ = 0.0;
  static inline double unscaledTime_ = 0.0;
  static inline double fixedTime_ = 0.0;
  static inline float delta_ = 0.0f;
  static inline float unscaledDelta_ = 0.0f;
  static inline float timeScale_ = 1.0f;
  static inline uint64_t frameCount_ = 0;
  static inline bool inFixedStep_ = false;
};

}  // namespace engine
