// Test harness for engine and game code: a fresh engine state per test, scenes built from JSON
// text, frames run with a fixed delta as fast as the CPU allows, injected touches and keys,
// captured log lines and a private data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/vector.h"
#include "engine/graphics/display.h"

namespace engine {
class GameObject;
}

namespace engine::testing {

// Frame length the harness uses unless told otherwise: 1/60 s.
inline constexpr float kDefaultDelta = 1.0f / 60.0f;

// Destroys every object and routine and resets time, input (UI pointer state included), scene,
// application state, the settings held in memory and the audio recorder. Registered component
// types stay registered.
void ResetEngine();

class TestWorld {
 public:
  // Resets the engine, seeds randomness with `seed`, points the settings store at a new empty
  // temporary folder, registers the engine's components (core, graphics, audio) and installs the
  // recording audio backend. No display: nothing is drawn until EnableDisplay.
  explicit TestWorld(uint64_t seed = 1);
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  // Builds a scene from a JSON description (the scene file format); false when it is broken.
  bool LoadScene(std::string_view json, std::string_view name = "test");

  // Runs `count` frames of `delta` seconds each.
  void RunFrames(int count, float delta = kDefaultDelta);
  // Runs frames of `delta` until at least `seconds` of unscaled time have passed.
  void RunSeconds(float seconds, float delta = kDefaultDelta);

  // Touch events in screen pixels (origin top-left); they take effect in the next frame.
  void TouchDown(Vector2 screen, int finger = 0);
  void TouchMove(Vector2 screen, int finger = 0);
  void TouchUp(Vector2 screen, int finger = 0);
  // Press, one frame, release, one frame.
  void Tap(Vector2 screen, int finger = 0);
  // The same at a world point, converted with the main camera; false (logged) without one.
  bool TouchDownAtWorld(Vector3 world, int finger = 0);
  bool TouchUpAtWorld(Vector3 world, int finger = 0);
  bool TapAtWorld(Vector3 world, int finger = 0);
  // Key down, one frame, key up, one frame.
  void PressKey(KeyCode key);

  // The object at `nameOrPath` (GameObject::Find rules); throws std::runtime_error naming the
  // path when there is none, so a test fails with a message instead of crashing.
  static GameObject& Get(std::string_view nameOrPath);

  // Draws frames into an offscreen surface of `size` pixels (also sets the Screen size).
  void EnableDisplay(PixelSize size = {540, 960});
  // Draws the scene as it is now and writes a PNG; false (logged) without a display or on error.
  bool SavePng(const std::filesystem::path& file);

  // Names of the sound clips played since construction (or ClearSounds), in order.
  std::vector<std::string> playedSounds() const;
  void ClearSounds();

  // Every log line written since construction (not echoed to stderr).
  LogCapture& log() { return log_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  std::filesystem::path dataDir_;
  LogCapture log_;
  std::unique_ptr<OffscreenDisplay> display_;
};

}  // namespace engine::testing
