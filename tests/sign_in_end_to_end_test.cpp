// The start screen against the real game server: the shipped start scene, offscreen, with the
// server run in-process on SQLite in a temporary folder as the client does when no server is
// configured. The first run presses Play, registers, downloads the records and opens the scene
// "game"; a second run of the game on the same device logs in as the same player. The log holds
// the reply lines and neither the session token nor the device's player id.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "common/gam_state.h"
#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "net/game_messages.h"
#include "session/android_api.h"
#include "session/play_games_platform.h"
#include "session/session_components.h"
#include "session/sign_in_sequence.h"
#include "session/testing/session_fixture.h"
#include "tests/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The Play button of the shipped start screen, in screen pixels of a 540 x 960 display.
constexpr engine::Vector2 kPlayButton{270, 710};

// The shipped start screen (scene, pictures, sounds) copied into `root` with an empty scene
// "game", so that the test watches the start screen and the server and not the rest of the game.
// The asset folder admits no links that lead out of it, so the files are copied.
void CopyStartScreen(const fs::path& shipped, const fs::path& root) {
  fs::create_directories(root / "scenes");
  fs::copy(shipped / "scenes" / "start.json", root / "scenes" / "start.json");
  fs::copy(shipped / "scenes" / "start", root / "scenes" / "start", fs::copy_options::recursive);
  fs::copy(shipped / "sounds", root / "sounds", fs::copy_options::recursive);
  std::ofstream(root / "scenes" / "game.json") << R"({"objects":[{"name":"Map"}]})";
}

// The game-run fixture gives the engine's test world, resets the session records and starts and
// ends runs; its tear down puts the shipped asset folder back.
class SignInEndToEndTest : public GameRunFixture {
 protected:
  void SetUp() override {
    const fs::path shipped = engine::Resources::Root();
    GameRunFixture::SetUp();
    RegisterSessionComponents(engine::ComponentRegistry::Instance());
    CopyStartScreen(shipped, dataDir() / "assets");
    engine::Resources::SetRoot(dataDir() / "assets");
  }

  // One run of the game: the embedded server, the start scene, the platform's answer, Play.
  void RunGameAndPressPlay() {
    StartGame(dataDir() / "server");
    if (HasFatalFailure()) return;
    world().RunFrames(3);  // the platform answers on a later frame
    ASSERT_TRUE(AndroidAPI::isLogIn);
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "start");
    world().Tap(kPlayButton);
    world().RunFrames(2);
  }

  std::vector<std::string> Log() { return log.texts(); }
};

// A session token is 64 hex digits; a device player id 32. Neither may reach the log.
void ExpectNoSecrets(const std::vector<std::string>& log, const std::string& playerId) {
  const std::regex token("[0-9a-fA-F]{64}");
  for (const std::string& line : log) {
    EXPECT_FALSE(std::regex_search(line, token)) << line;
    EXPECT_THAT(line, Not(HasSubstr(playerId)));
  }
}

TEST_F(SignInEndToEndTest, FirstRunRegistersAndASecondRunLogsInAsTheSamePlayer) {
  world().EnableDisplay({540, 960});
  RunGameAndPressPlay();
  const std::string playerId = PlayGamesPlatform::Instance().GetUserId();
  ASSERT_FALSE(playerId.empty());
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "game");
  const std::string userId = engine::Settings::GetString(kUserIdKey);
  EXPECT_FALSE(userId.empty());
  auto lines = Log();
  EXPECT_THAT(lines, Contains(HasSubstr("Server: no server configured; using the embedded")));
  EXPECT_THAT(lines, Contains("Register success : true"));
  EXPECT_THAT(lines, Contains("Register user_id : " + userId));
  EXPECT_THAT(lines, Contains(HasSubstr("GetUserInfoReply: {")));
  EXPECT_THAT(lines, Contains(HasSubstr("GetMissionInfo: {")));
  EXPECT_THAT(lines, Contains(HasSubstr("GetUserRankListReply: {")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("Login success"))));
  EXPECT_EQ(GamState::G_Gems, 30u) << "a new player's gems, from the server's record";
  ExpectNoSecrets(lines, playerId);

  QuitGame();
  world().log().Clear();
  world().EnableDisplay({540, 960});
  RunGameAndPressPlay();
  EXPECT_EQ(PlayGamesPlatform::Instance().GetUserId(), playerId) << "the same device id";
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "game");
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), userId);
  lines = Log();
  EXPECT_THAT(lines, Contains("Login success : true"));
  EXPECT_THAT(lines, Contains("Login user_id : " + userId));
  EXPECT_THAT(lines, Contains(HasSubstr("GetUserInfoReply: {")));
  EXPECT_THAT(lines, Contains(HasSubstr("GetUserRankListReply: {")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("Register success"))));
  ExpectNoSecrets(lines, playerId);
}

}  // namespace
