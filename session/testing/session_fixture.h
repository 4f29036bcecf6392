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
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "net/game_messages.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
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

}  // namespace prismdrop
