// The game server the client talks to, and the facade ServerApi::Instance pointed at it. With a
// server named on the command line or in the environment the facade goes there; with none, the
// game server runs inside this process on a loopback port, its SQLite file in the player's data
// folder, so the game plays with no network and no set-up.
//
// The player is told on screen (a Notice) whenever the server is not the game's own one as it
// should be: a configured server, the default endpoint after the embedded server failed, or an
// embedded record that was reset or lives in memory.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "net/server_api.h"
#include "net/server_settings.h"
#include "server/embedded_server.h"

namespace prismdrop {

class GameServerConnection {
 public:
  // Starts the game's own server with its file in the given folder; throws std::runtime_error
  // when it cannot start.
  using EmbeddedStarter =
      std::function<std::unique_ptr<server::EmbeddedServer>(const std::filesystem::path&)>;
  static std::unique_ptr<server::EmbeddedServer> StartEmbedded(const std::filesystem::path& dir);

  // Starts the embedded server when `settings` names no endpoint, creates the facade and writes
  // one log line saying which server is used. When the embedded server has a new record (none
  // was there, the old one was reset, or it lives in memory) the stored user id is forgotten, so
  // that Play registers the player again. When it cannot start at all the facade uses the
  // default endpoint, and says so on screen.
  GameServerConnection(ServerSettings settings, const std::filesystem::path& dataDir,
                       const EmbeddedStarter& startEmbedded = StartEmbedded);
  // Closes the facade first, then lets the embedded server finish its calls and close its file.
  ~GameServerConnection();
  GameServerConnection(const GameServerConnection&) = delete;
  GameServerConnection& operator=(const GameServerConnection&) = delete;

  ServerApi& api() { return *api_; }
  // True when the server runs in this process (also while StopEmbedded holds it).
  bool embedded() const { return embeddedPort_ != 0; }
  // The SQLite file of the embedded server; empty when none runs.
  std::string databasePath() const;

  // Stopping and starting the embedded server while the game runs, as an outage of the game
  // server looks to the client: calls made while it is stopped fail as with a server that is
  // down. False (with `error`) when no embedded server was started. Stopping a stopped server or
  // starting a running one does nothing.
  bool StopEmbedded(std::string* error);
  // Starts it again on the same port with the same file, and waits (at most `connectTimeout` of
  // real time) until the facade's channel reaches it again, so that the next call goes through.
  bool RestartEmbedded(std::string* error,
                       std::chrono::milliseconds connectTimeout = std::chrono::seconds(30));
  bool embeddedRunning() const { return embedded_ != nullptr; }

 private:
  // Starts the embedded server and points `settings` at it; false when it cannot start.
  bool UseEmbedded(ServerSettings& settings, const std::filesystem::path& dataDir,
                   const EmbeddedStarter& startEmbedded);
  // Tells the player how the embedded record was found, when not as it was.
  void ReportRecord(const std::filesystem::path& dataDir);

  std::filesystem::path dataDir_;
  int embeddedPort_ = 0;  // the port the embedded server took at start; 0 when none runs
  std::string databasePath_;
  std::unique_ptr<server::EmbeddedServer> embedded_;
  std::unique_ptr<ServerApi> api_;
};

}  // namespace prismdrop
