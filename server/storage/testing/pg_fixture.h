// A private PostgreSQL server for tests: initdb into a temporary folder, listening on 127.0.0.1
// only, on a free port, with its unix socket in that folder. Stopped and deleted when the object
// goes away, and by a watchdog process if the test program dies first.
#pragma once

#include <sys/types.h>
#include <atomic>
#include <string>

namespace prismdrop::server::testing {

class PgServer {
 public:
  // Starts a server; throws std::runtime_error naming what failed (with the tool's output).
  // Running as root, the tools run as the `postgres` system user, which owns the folder.
  PgServer();
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // One server for the whole test program, started on first use.
  static PgServer& Shared();

  int port() const { return port_; }
  const std::string& folder() const { return folder_; }
  // A connection URI for `database` on this server, e.g. "postgresql://postgres@127.0.0.1:5/db".
  std::string Uri(const std::string& database) const;
  // Creates a new empty database and returns its URI.
  std::string CreateDatabase();

  // Stops the server as an outage would (its clients lose their connections), and starts it
  // again on the same port with the same data. Throw std::runtime_error when pg_ctl fails.
  void Pause();
  void Resume();

 private:
  void Stop() noexcept;
  // Starts the server on `port`; returns pg_ctl's exit code.
  int StartOn(int port);

  std::string bin_dir_;
  std::string folder_;
  int port_ = 0;
  bool paused_ = false;
  int watchdog_pipe_ = -1;  // write end; closing it without "done" makes the watchdog clean up
  pid_t watchdog_ = -1;
  std::atomic<int> databases_{0};
};

}  // namespace prismdrop::server::testing
