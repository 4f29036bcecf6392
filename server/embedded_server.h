// The game server inside the game's own process, for play without a configured server: it
// listens on 127.0.0.1 on a free port and keeps its SQLite file in the player's data folder.
#pragma once

#include <memory>
#include <string>

#include "server/server_log.h"

namespace prismdrop::server {

class RunningServer;

class EmbeddedServer {
 public:
  // Starts the server with its file "<data_dir>/prismdrop-server.sqlite" (the folder is created
  // when missing). `log_level` applies to the server's log lines, which go to stderr. Throws
  // std::runtime_error saying what failed (folder not writable, store damaged ...).
  explicit EmbeddedServer(const std::string& data_dir, LogLevel log_level = LogLevel::kWarn);
  // Lets calls in flight finish and closes the store.
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  int port() const;
  // "127.0.0.1:<port>", ready for the game's server setting.
  std::string endpoint() const;
  // The SQLite file in use.
  const std::string& database_path() const { return database_path_; }

 private:
  std::string database_path_;
  std::unique_ptr<RunningServer> server_;
};

}  // namespace prismdrop::server
