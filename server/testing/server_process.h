// prismdrop-server as a child process for tests that kill, signal or run several servers: started
// on a free loopback port, its log read from stderr, killed when the test ends.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace prismdrop::server::testing {

class ServerProcess {
 public:
  // Starts `binary` with `args` and "--listen 127.0.0.1:0", and waits (at most 30 s) until it
  // logs the port it listens on. Throws std::runtime_error with its log when it does not start.
  ServerProcess(const std::string& binary, const std::vector<std::string>& args);
  // Kills the process if it still runs.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

  void Signal(int signal_number) const;
  // Waits for the process to end; returns the status as waitpid gives it.
  int Wait();
  // Everything the process wrote to stderr so far.
  std::string Log() const;

 private:
  void ReadLog();

  pid_t pid_ = -1;
  int log_pipe_ = -1;
  int port_ = 0;
  bool exited_ = false;
  mutable std::mutex mutex_;
  std::string log_;
  std::thread reader_;
};

}  // namespace prismdrop::server::testing
