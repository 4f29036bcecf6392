// The game server the client talks to, and the facade ServerApi::Instance pointed at it. With a
// server named on the command line or in the environment the facade goes there; with none, the
// game server runs inside this process on a loopback port, its SQLite file in the player's data
// folder, so the game plays with no network and no set-up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "net/server_api.h"
#include "net/server_settings.h"

namespace prismdrop {
namespace server {
class EmbeddedServer;
}

class GameServerConnection {
 public:
  // Starts the embedded server when `settings` names no endpoint, creates the facade and writes
  // one log line saying which server is used. When the embedded server cannot start (data folder
  // not writable, damaged file ...) the error is logged and the facade uses the default endpoint.
  GameServerConnection(ServerSettings settings, const std::filesystem::path& dataDir);
  // Closes the facade first, then lets the embedded server finish its calls and close its file.
  ~GameServerConnection();
  GameServerConnection(const GameServerConnection&) = delete;
  GameServerConnection& operator=(const GameServerConnection&) = delete;

  ServerApi& api() { return *api_; }
  // True when the server runs in this process.
  bool embedded() const { return embedded_ != nullptr; }
  // The SQLite file of the embedded server; empty when none runs.
  std::string databasePath() const;

 private:
  std::unique_ptr<server::EmbeddedServer> embedded_;
  std::unique_ptr<ServerApi> api_;
};

}  // namespace prismdrop
