// A run of the game as the program makes it, for the end-to-end tests: the session records reset,
// the device's platform answer kept in the data folder, the game server embedded on SQLite (as
// when no server is configured) and the start scene; and the run's end as a closed game does it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/game_server_connection.h"
#include "engine/core/application.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "session/play_games_platform.h"
#include "session/testing/session_fixture.h"

namespace prismdrop {

class GameRunFixture : public SessionFixture {
 public:
  // Makes the run's server connection for a server folder.
  using Connect =
      std::function<std::unique_ptr<prismdrop::GameServerConnection>(const std::filesystem::path&)>;
  static std::unique_ptr<prismdrop::GameServerConnection> ConnectEmbedded(
      const std::filesystem::path& serverDir) {
    return std::make_unique<prismdrop::GameServerConnection>(ServerSettings{}, serverDir);
  }

 protected:
  void TearDown() override {
    engine::testing::ResetEngine();
    connection_.reset();
    SessionFixture::TearDown();
  }

  // Starts a run: the embedded server keeps its file in `serverDir`, then the start scene opens.
  void StartGame(const std::filesystem::path& serverDir, const Connect& connect = ConnectEmbedded) {
    ResetSession();
    PlayGamesPlatform::Instance().SetDataDir(dataDir());
    connection_ = connect(serverDir);
    ASSERT_TRUE(connection_->embedded());
    // Each frame takes the answers of the calls made before it: the run replays the same frames
    // whatever the server's speed.
    connection_->api().lockstep(true);
    ASSERT_TRUE(engine::SceneManager::LoadScene("start")) << LogText();
  }

  // Ends the run as the window's close button does: components save, then the scene, the facade
  // and the server go; the settings stay on disk for the next run.
  void QuitGame() {
    engine::Application::NotifyQuit();
    engine::testing::ResetEngine();
    connection_.reset();
    engine::Settings::SetDataDir(dataDir());
  }

  // Runs frames until the server calls made so far, and the calls their answers make, are
  // answered and handled.
  void RunFramesUntilAnswered() {
    constexpr int kMostChainedCalls = 64;
    for (int i = 0; i < kMostChainedCalls && connection_->api().callsInFlight() > 0; ++i)
      world().RunFrames(1);
  }

  // The log as one text, for failure messages.
  std::string LogText() {
    std::string text;
    for (const std::string& line : log.texts()) text += line + "\n";
    return text;
  }

  std::unique_ptr<prismdrop::GameServerConnection> connection_;
};

}  // namespace prismdrop
