// The game server inside the game's own process, for play without a configured server: it
// listens on 127.0.0.1 on a free port and keeps its SQLite file in the player's data folder.
//
// A file that cannot be used as it is (damaged, not a file, a schema from a newer server, a table
// missing, or one the server cannot open) is moved aside, unchanged, and a new one is made; a
// write-ahead log that is not one is moved aside alone, and the file stays in use. When
// the data folder cannot hold a file (read-only, full, not a folder) the server runs on a
// database in memory, which lasts until the game closes. start_report() tells which happened.
#pragma once

#include <memory>
#include <string>

#include "server/server_log.h"
#include "server/shipped_levels.h"

namespace prismdrop::server {

class RunningServer;

class EmbeddedServer {
 public:
  // Where the player's record lives in this run.
  enum class Record {
    kOpened,    // the file, as it was
    kCreated,   // a new file: there was none
    kReset,     // a new file: the old one could not be used and was moved aside
    kInMemory,  // a database in memory: the data folder cannot hold the file
  };
  // What the data folder cannot do (kInMemory).
  enum class FolderProblem { kNone, kReadOnly, kFull, kUnusable };
  struct StartReport {
    Record record = Record::kOpened;
    FolderProblem folder = FolderProblem::kNone;
    // Why the file was moved aside or the folder is not used (with kOpened: why its write-ahead
    // log was moved aside); else empty.
    std::string reason;
    std::string kept_as;  // where the old file went (kReset), or its log (kOpened)
  };

  // Starts the server with its file "<data_dir>/prismdrop-server.sqlite" (the folder is created
  // when missing), judging results by the game's level files read through `levels`, on
  // `port` (0: a free one; a given port lets a stopped server come back where its clients look
  // for it). `log_level` applies to the server's log lines, which go to stderr. Throws
  // std::runtime_error saying what failed when the level files cannot be read or not even a
  // database in memory serves (or the port is taken).
  EmbeddedServer(const std::string& data_dir, LevelTexts levels,
                 LogLevel log_level = LogLevel::kWarn, int port = 0);
  // Lets calls in flight finish and closes the store.
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  int port() const;
  // "127.0.0.1:<port>", ready for the game's server setting.
  std::string endpoint() const;
  // The SQLite file of the data folder (also when the record is in memory).
  const std::string& database_path() const { return database_path_; }
  const StartReport& start_report() const { return report_; }

 private:
  // Checks the folder and the file, moving a damaged file aside; fills report_.
  void PrepareRecord();
  // The server on the file; nullptr (report_ says why) when it cannot start on one.
  std::unique_ptr<RunningServer> StartOnFile();
  // Moves the file (and its write-ahead log and index) aside; false (report_ says why) when the
  // folder does not allow it.
  bool MoveAside(const std::string& why);
  // Moves the write-ahead log and index to `aside` + "-wal" / "-shm"; false as MoveAside.
  bool MoveCompanionsAside(const std::string& aside, const std::string& why);
  void UseMemory(FolderProblem problem, const std::string& why);

  std::string data_dir_;
  int port_ = 0;  // asked for; 0: any free one
  std::string database_path_;
  LevelTexts levels_;  // the game's level files
  StartReport report_;
  std::unique_ptr<RunningServer> server_;
};

}  // namespace prismdrop::server
