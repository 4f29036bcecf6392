// The client's choice of game server: with none configured it runs the server library in its
// own process on a loopback port, with the SQLite file in the data folder, and says so in one log
// line; a configured server is used as it is and named on screen; a data folder that cannot hold
// the file gives a database in memory, said on screen; a server that cannot start at all is
// reported on screen with the endpoint used instead. Nothing switches silently.
#include "app/game_server_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "net/server_settings.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class EmbeddedServerChoiceTest : public ::testing::Test {
 protected:
  // The settings as the client reads them from its command line and the environment.
  static ServerSettings Configured(std::optional<std::string> server) {
    return ReadServerSettings(server, std::nullopt,
                              [](const std::string&) { return std::optional<std::string>(); });
  }
  std::vector<std::string> ServerLines() {
    std::vector<std::string> lines;
    for (const std::string& text : world_.log().texts()) {
      if (text.rfind("Server: ", 0) == 0) lines.push_back(text);
    }
    return lines;
  }

  engine::testing::TestWorld world_;
};

TEST_F(EmbeddedServerChoiceTest, WithNoServerConfiguredTheGameRunsItsOwnOnLoopback) {
  const auto dataDir = world_.dataDir() / "player";
  prismdrop::GameServerConnection connection(Configured(std::nullopt), dataDir);
  ASSERT_TRUE(connection.embedded());
  EXPECT_EQ(ServerApi::Instance, &connection.api());
  EXPECT_THAT(connection.api().url(), StartsWith("127.0.0.1:"));
  EXPECT_EQ(connection.databasePath(), (dataDir / "prismdrop-server.sqlite").string());
  EXPECT_TRUE(std::filesystem::exists(connection.databasePath()));

  connection.api().Init();
  EXPECT_EQ(connection.api().Echo("ping").msg(), "ping");
  const auto lines = ServerLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("embedded game server at " + connection.api().url()));
  EXPECT_EQ(Notice::CurrentText(), "") << "the game's own server as it should be: nothing to say";
}

TEST_F(EmbeddedServerChoiceTest, TlsWithoutAConfiguredServerStillReachesTheEmbeddedOne) {
  ServerSettings settings = Configured(std::nullopt);
  settings.tls = true;  // --server-tls or PRISMDROP_SERVER_TLS=1 without --server
  prismdrop::GameServerConnection connection(settings, world_.dataDir() / "player");
  ASSERT_TRUE(connection.embedded());
  connection.api().Init();
  EXPECT_EQ(connection.api().Echo("ping").msg(), "ping") << "plain text on loopback";
}

TEST_F(EmbeddedServerChoiceTest, AConfiguredServerIsUsedAndNothingStarts) {
  const auto dataDir = world_.dataDir() / "player";
  prismdrop::GameServerConnection connection(Configured("game.example:9000"), dataDir);
  EXPECT_FALSE(connection.embedded());
  EXPECT_EQ(connection.api().url(), "game.example:9000");
  EXPECT_FALSE(std::filesystem::exists(dataDir / "prismdrop-server.sqlite"));
  EXPECT_THAT(ServerLines(), Contains(HasSubstr("using the game server at game.example:9000")));
  EXPECT_EQ(Notice::CurrentText(), "Using the game server at game.example:9000.");
}

TEST_F(EmbeddedServerChoiceTest, ADataFolderThatCannotHoldTheFileGivesARecordInMemory) {
  // The data folder is a file, so the server's database cannot be created there.
  const auto notAFolder = world_.dataDir() / "blocked";
  std::ofstream(notAFolder) << "x";
  engine::Settings::SetString("user_id", "7");
  prismdrop::GameServerConnection connection(Configured(std::nullopt), notAFolder);
  ASSERT_TRUE(connection.embedded());
  EXPECT_THAT(connection.api().url(), StartsWith("127.0.0.1:"));
  EXPECT_NE(connection.api().url(), kDefaultServerEndpoint);
  connection.api().Init();
  EXPECT_EQ(connection.api().Echo("ping").msg(), "ping");
  EXPECT_THAT(ServerLines(), Contains(HasSubstr("with a database in memory")));
  EXPECT_THAT(Notice::CurrentText(),
              HasSubstr("The data folder " + notAFolder.string() + " cannot be used"));
  EXPECT_THAT(Notice::CurrentText(), HasSubstr("Your stars on this device are kept."));
  EXPECT_FALSE(engine::Settings::HasKey("user_id")) << "Play registers with the new record";
}

TEST_F(EmbeddedServerChoiceTest, AServerThatCannotStartIsSaidOnScreenWithTheOneUsedInstead) {
  const auto failing =
      [](const std::filesystem::path&) -> std::unique_ptr<prismdrop::server::EmbeddedServer> {
    throw std::runtime_error("cannot listen on 127.0.0.1:0");
  };
  prismdrop::GameServerConnection connection(Configured(std::nullopt), world_.dataDir(), failing);
  EXPECT_FALSE(connection.embedded());
  EXPECT_EQ(connection.api().url(), kDefaultServerEndpoint);
  EXPECT_THAT(ServerLines(), Contains(HasSubstr("cannot start the embedded game server: cannot "
                                                "listen on 127.0.0.1:0")));
  EXPECT_EQ(Notice::CurrentText(),
            std::string("The game's own server could not start. Using the game server at ") +
                kDefaultServerEndpoint + ".");
}

TEST_F(EmbeddedServerChoiceTest, ThePlayersRecordSurvivesARestartOfTheGame) {
  const auto dataDir = world_.dataDir() / "player";
  std::string userId;
  {
    prismdrop::GameServerConnection first(Configured(std::nullopt), dataDir);
    first.api().Init();
    const auto reply =
        first.api().Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "device-1", "");
    ASSERT_TRUE(reply.success());
    userId = reply.user_id();
  }
  prismdrop::GameServerConnection second(Configured(std::nullopt), dataDir);
  second.api().Init();
  const auto reply =
      second.api().Login(GameServerAuth::AUTH_TYPE_GOOGLE, userId, "", "", "", "device-1", "");
  EXPECT_TRUE(reply.success());
  EXPECT_EQ(reply.user_id(), userId);
}

}  // namespace

}  // namespace prismdrop
