// The economy test fixture.
#include "economy/testing/economy_fixture.h"

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "common/testing/test_sounds.h"
#include "economy/ads/advertisement_service.h"
#include "economy/boost_icon.h"
#include "economy/economy_components.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/graphics/ui_input.h"
#include "level/level_components.h"
#include "level/level_listener.h"
#include "level/level_manager.h"
#include "net/testing/test_server_api.h"

namespace prismdrop {

namespace {

// Sets up and clears the process-wide state that economy tests share, and assembles their scene
// from JSON text. SetUp creates the test world, registers the level and economy components, puts
// in a new sound recorder, resets the statics and then installs the fixture's fixed clock.
// LoadGame splices the icon and offer descriptions into one scene and returns its wallet, so a
// test calls it before looking up objects by path. The reset runs both before and after a test, so
// static values neither leak in from an earlier test nor out to the next one.
void ResetProcessState() {
  GamState::Reset();
  GamState::BuildStateTable();
  InitScript::ResetProcessValues();
  AdvertisementService::Reset();
  LevelListeners::Reset();
  SoundBase::Instance.reset();
  WallClock::Reset();
}

}  // namespace

// The arguments are pasted in without JSON escaping, so they must not contain quotes or
// backslashes. The boostCount path leads to the nested "Count" object that holds the label; rename
// one of the objects on the way and the path has to change with it.
std::string BoostIconJson(const std::string& name, const std::string& boostType,
                          const std::string& label) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "BoostIcon", "boostType": ")" +
         boostType + R"(", "boostCount": "./Indicator/Image/Count"}],
    "children": [
      {"name": "Picture", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Indicator", "children": [
        {"name": "Image", "children": [
          {"name": "Check", "active": false},
          {"name": "Count", "components": [{"type": "RectTransform"},
                                           {"type": "Text", "text": ")" +
         label + R"("}]}]},
        {"name": "Plus", "active": false}]},
      {"name": "Lock", "active": false},
      {"name": "Price", "children": [
        {"name": "Amount", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";
}

namespace {

// The offer of one in-level boost, as the shipped panel lays it out, with the economy's own
// panel controller.
constexpr const char* kBoostOfferPanel = R"(
  {"name": "BoostOffer", "active": false,
   "components": [{"type": "EconomyPopup"}, {"type": "BoostOffer"}],
   "children": [{"name": "Image", "children": [
     {"name": "Picture", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
     {"name": "Words", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
     {"name": "Buy", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "CanvasGlobal/BoostOffer", "method": "Buy"}]}],
      "children": [{"name": "Price", "components": [{"type": "RectTransform"},
                                                    {"type": "Text"}]}]}]}]})";

}  // namespace

void EconomyTest::SetUp() {
  world_ = std::make_unique<engine::testing::TestWorld>();
  // The test world has registered the engine's components.
  auto& registry = engine::ComponentRegistry::Instance();
  RegisterLevelComponents(registry);
  RegisterEconomyComponents(registry);
  // Null installs a new recorder, so sounds recorded by an earlier test are gone.
  engine::Audio::SetBackend(nullptr);
  ResetProcessState();
  // Has to follow ResetProcessState, whose WallClock::Reset would otherwise remove the fixed clock
  // again.
  WallClock::Use(clock_);
}

void EconomyTest::TearDown() {
  // The world goes first, while the fixed clock is still installed, so whatever the scene does as
  // it is destroyed still sees the test's time.
  world_.reset();
  // WallClock keeps a bare pointer to clock_, a member of this fixture, so it must be dropped
  // before the fixture is destroyed.
  ResetProcessState();
}

// walletFields lands right after the InitScript type and extraObjects right after the wallet
// object, so a non-empty value has to start with its own comma. For example, `,"CapOfLife": 5`
// gives `{"type": "InitScript","CapOfLife": 5}`, while the empty defaults leave the JSON valid.
InitScript& EconomyTest::LoadGame(const std::string& walletFields,
                                  const std::string& extraObjects) {
  const std::string scene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera"}]},
    {"name": "Music", "components": [{"type": "AudioSource"}]},
    {"name": "Sounds", "active": false, "children": [
      {"name": "SoundBase", "components": [{"type": "AudioSource"}, {"type": "SoundBase"}]}]},
    {"name": "LevelManager", "components": [{"type": "LevelManager"}]},
    {"name": "Levels", "children": [{"name": "1"}, {"name": "2"}, {"name": "3"}, {"name": "4"}]},
    {"name": "Level", "children": [)" +
                            BoostIconJson("Hand", "Hand", "1") + ", " +
                            BoostIconJson("Bomb", "Bomb", "0") + R"(]},
    {"name": "CanvasGlobal",
     "components": [{"type": "Canvas"},
                    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                     "referenceResolution": [540, 960], "matchWidthOrHeight": 0.5}],
     "children": [
       {"name": "MenuPlay", "children": [{"name": "Image", "children": [
         {"prefab": "Prefabs/Economy/Boosts/Boost1"}, {"prefab": "Prefabs/Economy/Boosts/Boost2"},
         {"prefab": "Prefabs/Economy/Boosts/Boost3"}]}]},
       {"name": "Settings"},
       {"prefab": "Prefabs/BoostShop"},
       {"prefab": "Prefabs/LiveShop"},
       {"prefab": "Prefabs/GemsShop"},)" +
                            std::string(kBoostOfferPanel) + R"(]},
    {"name": "Wallet", "components": [{"type": "InitScript")" +
                            walletFields + R"(}]})" + extraObjects + R"(
  ]})";
  EXPECT_TRUE(world_->LoadScene(scene, "game"));
  InstallNamedTestSounds();
  engine::UiInput::Reset();
  EXPECT_TRUE(InitScript::Instance) << "the scene has no wallet";
  return *InitScript::Instance;
}

void EconomyServerTest::SetUp() {
  // The base runs first because it resets the statics; the server must then exist before the
  // facade can be opened on its address.
  EconomyTest::SetUp();
  server_ = std::make_unique<testing_server::FakeGameServer>();
  // The session takes the record an upload's reply carries; this server accepts every upload.
  server_->AcceptUploads();
  api_ = testing_server::OpenServerApi(server_->address());
}

void EconomyServerTest::TearDown() {
  // The scene is destroyed while the facade and server still exist, because the wallet saves as it
  // goes. The facade then closes before the server it talks to.
  EconomyTest::TearDown();
  api_.reset();
  server_.reset();
}

// Loads an empty scene in the same world and leaves the statics alone, so a test can call LoadGame
// again and see what survived.
void EconomyTest::UnloadGame() {
  EXPECT_TRUE(world_->LoadScene(R"({"objects": []})", "empty"));
}

engine::GameObject* EconomyTest::Object(const std::string& path) {
  engine::GameObject* obj = engine::GameObject::Find(path);
  // ADD_FAILURE marks the test as failed but lets it run on, so callers still have to handle null,
  // as IsShown does.
  if (!obj) ADD_FAILURE() << "no object " << path;
  return obj;
}

bool EconomyTest::IsShown(const std::string& path) {
  engine::GameObject* obj = Object(path);
  return obj && obj->activeSelf();
}

std::vector<std::string> EconomyTest::TakePlayedSounds() {
  engine::RecordingAudioBackend* recorder = engine::Audio::recorder();
  if (!recorder) return {};
  // Names are copied before Clear empties the recorder. Clear also forgets looping voices, so a
  // source whose loop was running reports isPlaying() as false afterwards.
  std::vector<std::string> names = recorder->playedNames();
  recorder->Clear();
  return names;
}

}  // namespace prismdrop
