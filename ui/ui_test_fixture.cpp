// The popup and HUD test fixture.
#include "ui/ui_test_fixture.h"

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "common/testing/test_sounds.h"
#include "economy/economy_components.h"
#include "economy/init_script.h"
#include "economy/wall_clock.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component_registry.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/graphics/ui_input.h"
#include "level/level_components.h"
#include "level/level_listener.h"
#include "net/server_api.h"
#include "presentation/presentation_components.h"
#include "ui/progress_bar_script.h"
#include "ui/ui_components.h"

namespace prismdrop {

namespace {

void ResetProcessState() {
  // These values are static and outlive the test world, so without this a score, a session state
  // or a changed clock would leak into the next test. The state table is built again after the
  // reset because State() looks names up through GamState.
  GamState::Reset();
  GamState::BuildStateTable();
  InitScript::ResetProcessValues();
  SoundBase::Instance.reset();
  ProgressBarScript::Instance.reset();
  LevelManager::Score = 0;
  LevelListeners::Reset();
  WallClock::Reset();
  // A test that ends while the game is paused would otherwise slow or stop the frames of the next
  // one.
  engine::Time::timeScale(1.0f);
}

}  // namespace

void UiTest::SetUp() {
  world_ = std::make_unique<engine::testing::TestWorld>();
  // The test world has registered the engine's components.
  auto& registry = engine::ComponentRegistry::Instance();
  RegisterLevelComponents(registry);
  RegisterEconomyComponents(registry);
  RegisterUiComponents(registry);
  RegisterPresentationComponents(registry);  // the how-to-play pager
  ResetProcessState();
}

void UiTest::TearDown() {
  // The world goes first: whatever its objects still change in the shared values while being
  // destroyed is then wiped by the reset.
  world_.reset();
  ResetProcessState();
}

void UiTest::LoadGame(int levelButtons, const std::string& name) {
  std::string levels;
  // For two buttons this gives {"name": "Level1"}, {"name": "Level2"}. With 0 the string stays
  // empty and "Levels" gets an empty child list.
  for (int i = 1; i <= levelButtons; ++i)
    levels += (i > 1 ? ", " : "") + std::string(R"({"name": "Level)") + std::to_string(i) + "\"}";
  const std::string scene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera"}]},
    {"name": "Music", "components": [{"type": "AudioSource"}]},
    {"name": "Sounds", "active": false, "children": [
      {"name": "SoundBase", "components": [{"type": "AudioSource"}, {"type": "SoundBase"}]}]},
    {"prefab": "Prefabs/Board/level_manager"},
    {"name": "Levels", "children": [)" +
                            levels + R"(]},
    {"prefab": "Prefabs/UI/Canvas"},
    {"prefab": "Prefabs/UI/CanvasGlobal"},
    {"name": "Wallet", "components": [{"type": "InitScript"}]}
  ]})";
  ASSERT_TRUE(world_->LoadScene(scene, name));
  InstallNamedTestSounds();
  engine::UiInput::Reset();
  ASSERT_TRUE(LevelManager::THIS);
  ASSERT_TRUE(InitScript::Instance);
  // Lets the new components run one frame; the sounds recorded up to then are dropped, so a test's
  // first TakeSounds returns only what the test caused.
  RunFrames(1);
  TakeSounds();
}

void UiTest::LoadGameAtLevel(int level) {
  // Set before the scene is built, because components read OpenLevel as they are enabled, as
  // TargetsGroup does.
  engine::Settings::SetInt("OpenLevel", level);
  LoadGame();
  // A failed ASSERT_TRUE leaves only LoadGame, not this function, so the failure has to be checked
  // here.
  if (HasFatalFailure()) return;  // no level engine to load the level into
  lm().LoadLevel();
}

int UiTest::State(const char* name) {
  return GamState::StateNumber(name);
}

void UiTest::Show(const std::string& path, float seconds) {
  Object(path).SetActive(true);
  RunSeconds(seconds);
}

void UiTest::Call(const std::string& path, const std::string& method, const std::string& arg) {
  engine::MessageArg message;
  // An empty arg means no argument at all, so a handler cannot be sent an empty string this way.
  if (!arg.empty()) message = arg;
  // Expects at least one receiver, so a misspelt or unregistered handler name fails the test
  // instead of passing unnoticed.
  EXPECT_GT(engine::SendMessage(Object(path), method, message), 0) << method << " on " << path;
  // The answers of the server calls the handler made (they come on later frames in the game).
  if (ServerApi::Instance) ServerApi::Instance->WaitForAnswers();
}

std::vector<std::string> UiTest::TakeSounds() {
  // Copied before the record is cleared: each call returns the sounds since the previous one.
  std::vector<std::string> names = world_->playedSounds();
  world_->ClearSounds();
  return names;
}

}  // namespace prismdrop
