// Test fixture for the session layer: the engine's test world (fresh engine, private data
// folder, captured log), a private asset root holding a scene "game", and the session records
// at their start values.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/graphics/text.h"
#include "engine/testing/test_world.h"
#include "net/game_messages.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/test_server_api.h"
#include "session/android_api.h"
#include "session/offline_session.h"
#include "session/play_games_platform.h"
#include "session/sign_in_sequence.h"

namespace prismdrop {

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "prismdrop-test-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(assets_.path() / "scenes");
    std::ofstream(assets_.path() / "scenes" / "game.json") << R"({"objects":[{"name":"Map"}]})";
    previousAssets_ = engine::Resources::Root();
    engine::Resources::SetRoot(assets_.path());
    ResetSession();
    PlayGamesPlatform::Instance().SetDataDir(dataDir());
  }
  void TearDown() override {
    ResetSession();
    engine::Resources::SetRoot(previousAssets_);
  }

  static void ResetSession() {
    GamState::Reset();
    GamState::BuildStateTable();
    AndroidAPI::Reset();
    OfflineSession::Reset();
    SignInSequence::Reset();
    GameMessages::GameMission.reset();
    PlayGamesPlatform::Instance().Reset();
    PlayGamesPlatform::Instance().SetForcedStatus(std::nullopt);
  }
  void RunFrames(int count) { world_.RunFrames(count); }
  // Handles the answers of every server call made so far (in the game they come on later
  // frames).
  static void AnswerCalls() {
    if (ServerApi::Instance) ServerApi::Instance->WaitForAnswers();
  }
  // Scenes load at once outside a frame, so this is the scene now shown.
  static std::string ActiveOrPendingScene() { return engine::SceneManager::activeSceneName(); }
  // Whether the settings file on disk (what a restart would read) contains `text`.
  static bool SavedSettingsContain(const std::string& text) {
    std::ifstream in(engine::Settings::FilePath());
    std::stringstream content;
    content << in.rdbuf();
    return content.str().find(text) != std::string::npos;
  }
  static std::string DeadAddress() { return testing_server::UnusedLoopbackAddress(); }
  const std::filesystem::path& dataDir() const { return world_.dataDir(); }
  engine::testing::TestWorld& world() { return world_; }
  // Reads assets from the game's own folder again (the shipped scenes and pictures).
  void UseShippedAssets() { engine::Resources::SetRoot(previousAssets_); }
  // Takes the scene "game" away, as in a build that does not have it yet.
  void RemoveGameScene() {
    std::filesystem::remove(assets_.path() / "scenes" / "game.json");
    engine::Resources::ClearCache();
  }

 private:
  engine::testing::TestWorld world_;
  TempDir assets_;
  std::filesystem::path previousAssets_;

 protected:
  engine::LogCapture& log = world_.log();
};

// The session fixture with the start screen's play button and a facade: what the sign-in
// sequence needs, for tests against the fake server and against the real one.
class StartScreenFixture : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    MakeStartScreen();
  }
  void TearDown() override {
    api.reset();
    SessionFixture::TearDown();
  }
  // A facade for the server at `address` (a new start of the game: a channel of its own).
  void UseServerAt(const std::string& address,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    api.reset();
    api = testing_server::UnopenedServerApi(address, deadline);
  }
  // The play button with its hidden "Loading" child; opening the scene "game" destroys them.
  void MakeStartScreen() {
    button = engine::GameObject::Create("Play");
    loading = engine::GameObject::Create("Loading", button);
    loading->SetActive(false);
    engine::GameObject::Create("Label", button)->AddComponent<engine::Text>()->text = "Play";
  }
  // What the play button says it does next.
  std::string Label() const {
    const engine::GameObject* label = button ? button->FindChild("Label") : nullptr;
    return label ? label->GetComponent<engine::Text>()->text : std::string();
  }
  bool LoadingShown() const {
    const engine::GameObject* shown = loading.get();
    return shown != nullptr && shown->activeSelf();
  }
  static void PlatformSignedIn(const std::string& platformId) {
    AndroidAPI::isLogIn = true;
    AndroidAPI::ID = platformId;
  }
  // Presses play as the button would: through the engine's handler boundary, and handles the
  // answers of the calls the press made (they come on later frames in the game).
  bool Press() {
    const bool handled =
        engine::RunGuarded([&] { SignInSequence::Play(*button); },
                           [] { return std::string("StartPlayButton.Play on \"Play\""); });
    AnswerCalls();
    return handled;
  }

  std::unique_ptr<ServerApi> api;
  engine::ObjectRef button;
  engine::ObjectRef loading;
};

}  // namespace prismdrop
