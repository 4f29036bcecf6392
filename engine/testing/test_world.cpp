// The engine test harness.
#include "engine/testing/test_world.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_components.h"
#include "engine/core/application.h"
#include "engine/core/component_registry.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_components.h"
#include "engine/graphics/ui_input.h"

namespace engine::testing {

namespace fs = std::filesystem;

namespace {

// Names join the process id and a counter, so test processes running side by side get different
// directories: process 42 tries prismdrop-test-42-0 first, then prismdrop-test-42-1.
fs::path MakeTempDir() {
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path dir =
        base / ("prismdrop-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // True only when the directory was newly made; one that already exists leads to the next
    // number.
    if (fs::create_directory(dir, ec)) return dir;
  }
  // After 1000 failed tries the shared temp directory itself is used, which the destructor must
  // then leave alone.
  return base;
}

}  // namespace

// Called when a TestWorld is built and again when it goes, so engine-wide state passes neither
// into a test nor out of it.
void ResetEngine() {
  World::Reset();
  Time::Reset();
  Input::Reset();
  UiInput::Reset();
  Application::Reset();
  SceneManager::Reset();
  Settings::Unload();
  Resources::ClearCache();
  Audio::SetBackend(nullptr);  // a fresh recorder
}

TestWorld::TestWorld(uint64_t seed) : dataDir_(MakeTempDir()), log_(true) {
  // Has to come before the set-up below, since it unloads the settings that SetDataDir then points
  // at this test's directory.
  ResetEngine();
  // A fixed seed makes a test's random numbers repeat from run to run.
  Random::InitState(seed);
  Settings::SetDataDir(dataDir_);
  ComponentRegistry& registry = ComponentRegistry::Instance();
  RegisterEngineComponents(registry);
  RegisterGraphicsComponents(registry);
  RegisterAudioComponents(registry);
}

TestWorld::~TestWorld() {
  ResetEngine();
  // Detached here because display_ is destroyed only after this body, and the graphics must not
  // keep a pointer to it.
  if (display_) Graphics::Attach(nullptr);
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  if (dataDir_ != fs::temp_directory_path()) fs::remove_all(dataDir_, ec);
}

bool TestWorld::LoadScene(std::string_view json, std::string_view name) {
  // No callback, no exceptions, comments allowed: bad text gives a discarded value, which is
  // tested next.
  nlohmann::json description = nlohmann::json::parse(json, nullptr, false, true);
  if (description.is_discarded()) {
    LogError("TestWorld: scene text is not valid JSON");
    return false;
  }
  return SceneManager::LoadSceneFromJson(name, description);
}

GameObject& TestWorld::Get(std::string_view nameOrPath) {
  GameObject* obj = GameObject::Find(nameOrPath);
  // Throws instead of returning null, so a misspelt path fails the test with its name in the
  // message.
  if (!obj) throw std::runtime_error("no object at \"" + std::string(nameOrPath) + "\"");
  return *obj;
}

void TestWorld::RunFrames(int count, float delta) {
  for (int i = 0; i < count; ++i) FrameLoop::RunFrame(delta);
}

void TestWorld::RunSeconds(float seconds, float delta) {
  // The slack absorbs rounding: if fifty frames of 0.02 s add up to a hair under 1 s, no extra
  // frame is run.
  double end = Time::unscaledTimeAsDouble() + seconds - 1e-6;
  while (Time::unscaledTimeAsDouble() < end) FrameLoop::RunFrame(delta);
}

// Only injects the touch; the caller has to run a frame before the engine handles it. Tap does
// that itself.
void TestWorld::TouchDown(Vector2 screen, int finger) {
  Input::InjectTouchDown(finger, screen);
}
void TestWorld::TouchMove(Vector2 screen, int finger) {
  Input::InjectTouchMove(finger, screen);
}
void TestWorld::TouchUp(Vector2 screen, int finger) {
  Input::InjectTouchUp(finger, screen);
}

void TestWorld::Tap(Vector2 screen, int finger) {
  TouchDown(screen, finger);
  RunFrames(1);
  TouchUp(screen, finger);
  RunFrames(1);
}

namespace {

// Without a main camera the result is empty, and the callers then inject nothing and return false.
std::optional<Vector2> ToScreen(Vector3 world) {
  Camera* camera = Camera::main();
  if (!camera) {
    LogError("TestWorld: no main camera to place a touch at a world point");
    return std::nullopt;
  }
  return camera->WorldToScreenPoint(world).xy();
}

}  // namespace

bool TestWorld::TouchDownAtWorld(Vector3 world, int finger) {
  auto screen = ToScreen(world);
  if (screen) TouchDown(*screen, finger);
  return screen.has_value();
}

bool TestWorld::TouchUpAtWorld(Vector3 world, int finger) {
  auto screen = ToScreen(world);
  if (screen) TouchUp(*screen, finger);
  return screen.has_value();
}

bool TestWorld::TapAtWorld(Vector3 world, int finger) {
  auto screen = ToScreen(world);
  if (screen) Tap(*screen, finger);
  return screen.has_value();
}

void TestWorld::EnableDisplay(PixelSize size) {
  display_ = std::make_unique<OffscreenDisplay>(size);
  Graphics::Attach(display_.get());
}

bool TestWorld::SavePng(const fs::path& file) {
  if (!display_) {
    LogError("TestWorld: SavePng needs EnableDisplay first");
    return false;
  }
  return Graphics::SaveScreenshot(file.string());
}

std::vector<std::string> TestWorld::playedSounds() const {
  RecordingAudioBackend* recorder = Audio::recorder();
  // An empty list can also mean that the current backend does not record.
  return recorder ? recorder->playedNames() : std::vector<std::string>{};
}

void TestWorld::ClearSounds() {
  if (RecordingAudioBackend* recorder = Audio::recorder()) recorder->Clear();
}

// Down and up fall in separate frames, so one whole frame runs with the key held.
void TestWorld::PressKey(KeyCode key) {
  Input::InjectKeyDown(key);
  RunFrames(1);
  Input::InjectKeyUp(key);
  RunFrames(1);
}

}  // namespace engine::testing
