// prismdrop-server as a child process of the load tool, so that the CPU time the server spends
// can be read apart from the load generator's (for the sign-in row).
#pragma once

#include <sys/types.h>

#include <string>

namespace prismdrop::bench {

class ServerChild {
 public:
  // Starts the prismdrop-server found beside this program on a free loopback port with its
  // SQLite file and secret in `folder`, without per-peer limits. Throws std::runtime_error when
  // it does not start.
  explicit ServerChild(const std::string& folder);
  // Stops it with SIGTERM and waits.
  ~ServerChild();
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;

  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // User plus system CPU seconds the server has used so far.
  double CpuSeconds() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace prismdrop::bench
