// Starting the in-process server on loopback with the player's SQLite file.
#include "server/embedded_server.h"

#include "server/game_server.h"

namespace prismdrop::server {

EmbeddedServer::EmbeddedServer(const std::string& data_dir, LogLevel log_level)
    : database_path_((data_dir.empty() ? std::string(".") : data_dir) +
                     "/prismdrop-server.sqlite") {
  ServerLog::SetLevel(log_level);
  ServerConfig config;
  config.listen = "127.0.0.1:0";
  config.storage = "sqlite:" + database_path_;
  config.time_zone = "local";  // the player's own calendar day
  server_ = RunningServer::Start(config);
}

EmbeddedServer::~EmbeddedServer() = default;

int EmbeddedServer::port() const {
  return server_->port();
}

std::string EmbeddedServer::endpoint() const {
  return "127.0.0.1:" + std::to_string(port());
}

}  // namespace prismdrop::server
