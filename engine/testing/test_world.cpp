// The engine test harness.
#include "engine/testing/test_world.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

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

namespace engine::testing {

namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir() {
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path dir =
        base / ("prismdrop-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(dir, ec)) return dir;
  }
  return base;
}

}  // namespace

void ResetEngine() {
  World::Reset();
  Time::Reset();
  Input::Reset();
  Application::Reset();
  SceneManager::Reset();
  Settings::Unload();
  Resources::ClearCache();
}

TestWorld::TestWorld(uint64_t seed) : dataDir_(MakeTempDir()), log_(true) {
  ResetEngine();
  Random::InitState(seed);
  Settings::SetDataDir(dataDir_);
  RegisterEngineComponents(ComponentRegistry::Instance());
}

TestWorld::~TestWorld() {
  ResetEngine();
  std::error_code ec;
  if (dataDir_ != fs::temp_directory_path()) fs::remove_all(dataDir_, ec);
}

bool TestWorld::LoadScene(std::string_view json, std::string_view name) {
  nlohmann::json description = nlohmann::json::parse(json, nullptr, false, true);
  if (description.is_discarded()) {
    LogError("TestWorld: scene text is not valid JSON");
    return false;
  }
  return SceneManager::LoadSceneFromJson(name, description);
}

GameObject& TestWorld::Get(std::string_view nameOrPath) {
  GameObject* obj = GameObject::Find(nameOrPath);
  if (!obj) throw std::runtime_error("no object at \"" + std::string(nameOrPath) + "\"");
  return *obj;
}

void TestWorld::RunFrames(int count, float delta) {
  for (int i = 0; i < count; ++i) FrameLoop::RunFrame(delta);
}

void TestWorld::RunSeconds(float seconds, float delta) {
  double end = Time::unscaledTimeAsDouble() + seconds - 1e-6;
  while (Time::unscaledTimeAsDouble() < end) FrameLoop::RunFrame(delta);
}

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

void TestWorld::PressKey(KeyCode key) {
  Input::InjectKeyDown(key);
  RunFrames(1);
  Input::InjectKeyUp(key);
  RunFrames(1);
}

}  // namespace engine::testing
