// Choosing the game server: the configured one, or the embedded one started here.
#include "app/game_server_connection.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "server/embedded_server.h"

namespace prismdrop {

GameServerConnection::GameServerConnection(ServerSettings settings,
                                           const std::filesystem::path& dataDir) {
  if (settings.endpointGiven) {
    engine::Log("Server: using the game server at ", settings.endpoint,
                " (set by --server or PRISMDROP_SERVER)");
  } else {
    try {
      embedded_ = std::make_unique<server::EmbeddedServer>(dataDir.string());
      settings.endpoint = embedded_->endpoint();
      engine::Log("Server: no server configured; using the embedded game server at ",
                  settings.endpoint, " with ", embedded_->database_path());
    } catch (const std::exception& error) {
      engine::LogError("Server: cannot start the embedded game server: ", error.what(),
                       "; using the game server at ", settings.endpoint);
    }
  }
  api_ = std::make_unique<ServerApi>(std::move(settings));
}

GameServerConnection::~GameServerConnection() {
  api_.reset();
  embedded_.reset();
}

std::string GameServerConnection::databasePath() const {
  return embedded_ ? embedded_->database_path() : std::string();
}

}  // namespace prismdrop
