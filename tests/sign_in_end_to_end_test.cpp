// The start screen against the real game server: the shipped start scene, offscreen, with the
// server run in-process on SQLite in a temporary folder as the client does when no server is
// configured. The first run presses Play, registers, downloads the records and opens the scene
// "game"; a second run of the game on the same device logs in as the same player. The log holds
// the reply lines and neither the session token nor the device's player id.
//
// Damaged server files and data folders, as a table: whatever the server's file or folder, Play
// leads to the scene "game", the player is told on screen, and the damaged file is kept as it
// was, moved aside or left in place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "common/gam_state.h"
#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "net/game_messages.h"
#include "server/storage/sqlite_connection.h"
#include "session/android_api.h"
#include "session/play_games_platform.h"
#include "session/session_components.h"
#include "session/sign_in_sequence.h"
#include "session/testing/session_fixture.h"
#include "tests/game_run_fixture.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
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
  // The embedded server judges results by the game's level files.
  fs::copy(shipped / "Levels", root / "Levels", fs::copy_options::recursive);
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
    RunFramesUntilAnswered();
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

// ---- Damaged server files and folders --------------------------------------------------------

constexpr const char* kDatabaseName = "prismdrop-server.sqlite";
// What the notice says when the file was moved aside, and when the folder is not used.
constexpr const char* kResetNotice = "was damaged and has been reset";
constexpr const char* kStarsKeptNotice = "Your stars on this device are kept.";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void RunSql(const fs::path& db, const std::string& sql) {
  prismdrop::server::SqliteConnection connection(db.string());
  connection.Execute(sql);
}

// Sets or clears the immutable flag, which holds even for root (who ignores the mode bits).
bool SetImmutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// Whether this process can still change `path`: write the file, or create a file in the folder.
bool Writable(const fs::path& path) {
  if (fs::is_directory(path)) {
    const fs::path probe = path / "writable-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    fs::remove(probe);
    return true;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

struct DamageCase {
  const char* name;
  // Damages the server folder after a first run left a healthy file in it; false when this
  // machine cannot make the damage (the case is then skipped).
  bool (*damage)(const fs::path& folder);
  // The notice says one of these (the way a read-only file is met depends on who runs the test);
  // none: the player's record stays in use, nothing to tell, and only the log is damaged.
  std::vector<std::string> notices;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

bool ZeroLength(const fs::path& folder) {
  fs::resize_file(folder / kDatabaseName, 0);
  return true;
}

bool Truncated(const fs::path& folder) {
  const fs::path db = folder / kDatabaseName;
  fs::resize_file(db, fs::file_size(db) / 2);
  return true;
}

// The first bytes of every page after the first (their b-tree headers), every bit flipped.
bool BitsFlipped(const fs::path& folder) {
  const fs::path db = folder / kDatabaseName;
  std::string bytes = ReadAll(db);
  for (size_t page = 4096; page < bytes.size(); page += 4096) {
    for (size_t i = page; i < page + 8 && i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(~bytes[i]);
  }
  std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;
  return true;
}

bool GarbageWal(const fs::path& folder) {
  std::mt19937 random(23);
  std::string garbage(64 * 1024, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  std::ofstream(folder / (std::string(kDatabaseName) + "-wal"), std::ios::binary) << garbage;
  return true;
}

bool DirectoryInItsPlace(const fs::path& folder) {
  fs::remove(folder / kDatabaseName);
  fs::create_directory(folder / kDatabaseName);
  std::ofstream(folder / kDatabaseName / "inside") << "kept";
  return true;
}

bool SchemaTooNew(const fs::path& folder) {
  RunSql(folder / kDatabaseName, "INSERT INTO schema_version (version, applied_at) VALUES (99, 0)");
  return true;
}

bool DroppedTable(const fs::path& folder) {
  RunSql(folder / kDatabaseName, "DROP TABLE ledger");
  return true;
}

// The mode bits, and for root (whom they do not stop) the immutable flag.
bool MakeReadOnly(const fs::path& path, fs::perms perms) {
  fs::permissions(path, perms);
  if (Writable(path)) SetImmutable(path, true);
  return !Writable(path);
}

bool ReadOnlyFile(const fs::path& folder) {
  return MakeReadOnly(folder / kDatabaseName, fs::perms::owner_read | fs::perms::group_read);
}

bool ReadOnlyFolder(const fs::path& folder) {
  return MakeReadOnly(folder, fs::perms::owner_read | fs::perms::owner_exec);
}

// Full disk: made while the server starts (see FullFolderConnect); nothing to do beforehand.
bool FullFolder(const fs::path&) {
  return true;
}

// The server starts while no file of this process may grow (the file size limit, which holds
// for root as well): the folder has no room for a file.
std::unique_ptr<prismdrop::GameServerConnection> FullFolderConnect(const fs::path& folder) {
  ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit none = saved;
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_FSIZE, &none);
  auto connection = GameRunFixture::ConnectEmbedded(folder);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  return connection;
}

class DamagedServerFileTest : public SignInEndToEndTest,
                              public ::testing::WithParamInterface<DamageCase> {
 protected:
  void TearDown() override {
    // The flags and modes go before the temporary folder is removed.
    const fs::path folder = dataDir() / "server";
    std::error_code error;
    for (const fs::path& path : {folder / kDatabaseName, folder}) {
      SetImmutable(path, false);
      fs::permissions(path, fs::perms::owner_all, error);
    }
    SignInEndToEndTest::TearDown();
  }

  // Every file below `folder` with its bytes (a folder as "<folder>").
  static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = fs::relative(entry.path(), folder).string();
      if (name.find("-shm") != std::string::npos) continue;  // SQLite's index, rebuilt at will
      files[name] = entry.is_directory() ? "<folder>" : ReadAll(entry.path());
    }
    return files;
  }
};

TEST_P(DamagedServerFileTest, PlayReachesTheGameAndTheDamagedFileIsKept) {
  const DamageCase& c = GetParam();
  const fs::path folder = dataDir() / "server";
  world().EnableDisplay({540, 960});
  RunGameAndPressPlay();
  ASSERT_EQ(engine::SceneManager::activeSceneName(), "game");
  QuitGame();
  ASSERT_FALSE(engine::Settings::GetString(kUserIdKey).empty());

  if (!c.damage(folder)) GTEST_SKIP() << c.name << " cannot be made on this machine";
  const std::map<std::string, std::string> damaged = Snapshot(folder);
  world().log().Clear();
  world().EnableDisplay({540, 960});
  StartGame(folder, std::string(c.name) == "full_folder" ? FullFolderConnect : ConnectEmbedded);
  const std::string notice = Notice::CurrentText();
  const bool recordKept = c.notices.empty();
  if (recordKept) {
    EXPECT_EQ(notice, "");
  } else {
    std::vector<::testing::Matcher<std::string>> says;
    for (const std::string& text : c.notices) says.push_back(HasSubstr(text));
    EXPECT_THAT(notice, AnyOfArray(says)) << LogText();
    EXPECT_THAT(notice, HasSubstr(kStarsKeptNotice));
  }
  world().RunFrames(3);
  ASSERT_TRUE(AndroidAPI::isLogIn);
  world().Tap(kPlayButton);
  world().RunFrames(2);
  RunFramesUntilAnswered();
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "game") << LogText();
  EXPECT_THAT(Log(), Contains(recordKept ? "Login success : true" : "Register success : true"))
      << "the same player with the kept record, else registered on the new one";

  // Each damaged file is still there with its bytes: in its place, or under its kept name.
  const std::map<std::string, std::string> after = Snapshot(folder);
  const std::regex asideName(std::string(kDatabaseName) + R"(\.damaged-[0-9TZ]+(-[0-9]+)?)");
  for (const auto& [name, bytes] : damaged) {
    if (recordKept && !name.ends_with("-wal")) continue;  // the file in use changes as it should
    bool kept = false;
    for (const auto& [afterName, afterBytes] : after) {
      const std::string original = std::regex_replace(afterName, asideName, kDatabaseName);
      kept = kept || (original == name && afterBytes == bytes);
    }
    EXPECT_TRUE(kept) << name << " was changed or lost";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedServerFileTest,
    ::testing::Values(DamageCase{"zero_length", ZeroLength, {kResetNotice}},
                      DamageCase{"truncated", Truncated, {kResetNotice}},
                      DamageCase{"bits_flipped", BitsFlipped, {kResetNotice}},
                      DamageCase{"garbage_wal", GarbageWal, {}},
                      DamageCase{"directory_in_its_place", DirectoryInItsPlace, {kResetNotice}},
                      DamageCase{"schema_too_new", SchemaTooNew, {kResetNotice}},
                      DamageCase{"dropped_table", DroppedTable, {kResetNotice}},
                      DamageCase{"read_only_file", ReadOnlyFile, {kResetNotice, "cannot be used"}},
                      DamageCase{"read_only_folder", ReadOnlyFolder, {"is read-only"}},
                      DamageCase{"full_folder", FullFolder, {"is full"}}),
    [](const ::testing::TestParamInfo<DamageCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace

}  // namespace prismdrop
