// Choosing the game server: the configured one, or the embedded one started here; and telling
// the player when it is not the embedded one as it should be.
#include "app/game_server_connection.h"

#include <stdexcept>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/settings.h"
#include "server/embedded_server.h"
#include "session/sign_in_sequence.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

// The embedded server judges stage results by the game's own level files, read from the game's
// data (a folder or an archive) as the level engine reads them.
server::LevelTexts GameLevels() {
  return [](uint32_t number) -> std::optional<std::string> {
    const std::string level = "Levels/" + std::to_string(number);
    if (!engine::Resources::Resolve(level, {".txt"})) return std::nullopt;
    return engine::Resources::LoadText(level);
  };
}

using Record = server::EmbeddedServer::Record;
using FolderProblem = server::EmbeddedServer::FolderProblem;

constexpr const char* kStarsKept = " Your stars on this device are kept.";

// The record the server had for this device is gone, so the stored user id names nobody: Play
// then registers the player again instead of a login the server must refuse.
void ForgetStoredPlayer() {
  if (!engine::Settings::HasKey(kUserIdKey) && !engine::Settings::HasKey(kRestorePendingKey)) {
    return;
  }
  engine::Settings::DeleteKey(kUserIdKey);
  engine::Settings::DeleteKey(kRestorePendingKey);
  engine::Settings::Save();
}

std::string FolderText(FolderProblem problem, const std::string& dir, const std::string& why) {
  switch (problem) {
    case FolderProblem::kReadOnly:
      return "The data folder " + dir + " is read-only";
    case FolderProblem::kFull:
      return "The data folder " + dir + " is full";
    default:
      return "The data folder " + dir + " cannot be used (" + why + ")";
  }
}

}  // namespace

std::unique_ptr<server::EmbeddedServer> GameServerConnection::StartEmbedded(
    const std::filesystem::path& dir) {
  return std::make_unique<server::EmbeddedServer>(dir.string(), GameLevels());
}

GameServerConnection::GameServerConnection(ServerSettings settings,
                                           const std::filesystem::path& dataDir,
                                           const EmbeddedStarter& startEmbedded)
    : dataDir_(dataDir) {
  if (settings.endpointGiven) {
    engine::Log("Server: using the game server at ", settings.endpoint,
                " (set by --server or PRISMDROP_SERVER)",
                settings.tls ? " over TLS" : " in plain text (no TLS)");
    Notice::Show("Using the game server at " + settings.endpoint + ".");
  } else if (!UseEmbedded(settings, dataDir, startEmbedded)) {
    Notice::Show("The game's own server could not start. Using the game server at " +
                 settings.endpoint + ".");
  }
  api_ = std::make_unique<ServerApi>(std::move(settings));
}

bool GameServerConnection::UseEmbedded(ServerSettings& settings,
                                       const std::filesystem::path& dataDir,
                                       const EmbeddedStarter& startEmbedded) {
  try {
    embedded_ = startEmbedded(dataDir);
  } catch (const std::exception& error) {
    engine::LogError("Server: cannot start the embedded game server: ", error.what(),
                     "; using the game server at ", settings.endpoint);
    return false;
  }
  settings.endpoint = embedded_->endpoint();
  embeddedPort_ = embedded_->port();
  databasePath_ = embedded_->database_path();
  settings.tls = false;  // TLS is for a configured server; the embedded one is plain on loopback
  const bool inMemory = embedded_->start_report().record == Record::kInMemory;
  engine::Log("Server: no server configured; using the embedded game server at ", settings.endpoint,
              " with ",
              inMemory ? std::string("a database in memory") : embedded_->database_path());
  ReportRecord(dataDir);
  return true;
}

void GameServerConnection::ReportRecord(const std::filesystem::path& dataDir) {
  const server::EmbeddedServer::StartReport& report = embedded_->start_report();
  switch (report.record) {
    case Record::kOpened:
      // A write-ahead log that was not one went aside; the record in the file is the player's.
      if (!report.kept_as.empty()) {
        engine::LogWarning("Server: ", embedded_->database_path(), " ", report.reason,
                           "; the log is kept as ", report.kept_as, " and the record kept");
      }
      return;
    case Record::kCreated:
      // A first start has no stored player; one that has lost its record's file is told.
      if (engine::Settings::GetString(kUserIdKey).empty()) return;
      ForgetStoredPlayer();
      Notice::Show(std::string("The online record on this device was not found and has been "
                               "started anew.") +
                   kStarsKept);
      return;
    case Record::kReset:
      engine::LogWarning("Server: ", embedded_->database_path(), " ", report.reason, "; kept as ",
                         report.kept_as, " and a new one made");
      ForgetStoredPlayer();
      Notice::Show(std::string("The online record on this device was damaged and has been "
                               "reset; the old file is kept beside the new one.") +
                   kStarsKept);
      return;
    case Record::kInMemory:
      engine::LogWarning("Server: ", report.reason, "; the online record is kept in memory");
      ForgetStoredPlayer();
      Notice::Show(FolderText(report.folder, dataDir.string(), report.reason) +
                   ": the online record on this device starts anew and is not kept after the "
                   "game closes." +
                   kStarsKept);
      return;
  }
}

GameServerConnection::~GameServerConnection() {
  api_.reset();
  embedded_.reset();
}

std::string GameServerConnection::databasePath() const {
  return databasePath_;
}

namespace {

constexpr const char* kNoEmbedded =
    "the game runs no embedded server (a server was configured or it did not start)";

}  // namespace

bool GameServerConnection::StopEmbedded(std::string* error) {
  if (!embedded()) {
    *error = kNoEmbedded;
    return false;
  }
  if (embedded_) engine::Log("Server: the embedded game server stops");
  embedded_.reset();
  return true;
}

bool GameServerConnection::RestartEmbedded(std::string* error,
                                           std::chrono::milliseconds connectTimeout) {
  if (!embedded()) {
    *error = kNoEmbedded;
    return false;
  }
  if (embedded_) return true;
  try {
    embedded_ = std::make_unique<server::EmbeddedServer>(dataDir_.string(), GameLevels(),
                                                         server::LogLevel::kWarn, embeddedPort_);
  } catch (const std::exception& failure) {
    *error = std::string("the embedded game server cannot start again: ") + failure.what();
    return false;
  }
  engine::Log("Server: the embedded game server runs again at ", embedded_->endpoint());
  // The facade's channel may be waiting out a reconnection delay after the outage; until it has
  // reconnected its calls would still fail. An echo answers once the channel is back.
  if (!api_->isInit()) return true;
  const auto until = std::chrono::steady_clock::now() + connectTimeout;
  while (std::chrono::steady_clock::now() < until) {
    try {
      api_->Echo("reconnect");
      return true;
    } catch (const ServerError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  *error = "the client did not reach the embedded game server again within the time allowed";
  return false;
}

}  // namespace prismdrop
