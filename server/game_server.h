// The whole game server in one object: the store, the four services, health checking and
// reflection on one gRPC server. prismdrop-server runs one; the game can run one in-process.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/config.h"
#include "server/service_context.h"

namespace prismdrop::server {

class EchoService;
class AuthService;
class GamePlayService;
class MissionService;
class HealthService;
class MetricsPage;

// Largest request the server reads, in bytes; larger ones are refused with RESOURCE_EXHAUSTED.
inline constexpr int kMaxRequestBytes = 64 * 1024;

class RunningServer {
 public:
  // Opens the store (creating or migrating it), loads the time zone, binds the services and
  // starts listening. Throws std::runtime_error saying what failed.
  static std::unique_ptr<RunningServer> Start(const ServerConfig& config, Clock clock = SystemNow);
  ~RunningServer();
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  // The port the server listens on (the chosen one when the configuration asked for port 0).
  int port() const { return port_; }

  // The store behind the services (tests read what the calls left in it).
  Store& store() const { return *store_; }

  // The port of the metrics page; 0 when it is off.
  int metrics_port() const;

  // Stops taking calls, lets the calls in flight finish (for at most `grace`, then cancels
  // them) and closes the store. Safe to call more than once; the destructor calls it.
  void Shutdown(std::chrono::milliseconds grace = std::chrono::seconds(10));

 private:
  RunningServer() = default;
  // Looks every second whether the store answers (health follows it), counts the live sessions
  // for the metrics page and sweeps expired sessions and old change ids at start and every hour.
  void RunMonitor();
  void ProbeStore();
  // Deletes expired sessions and the ids of changes applied more than 90 days ago.
  void SweepSessions();

  std::unique_ptr<Store> store_;
  std::unique_ptr<ServiceContext> context_;
  std::unique_ptr<EchoService> echo_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<GamePlayService> game_play_;
  std::unique_ptr<MissionService> missions_;
  std::unique_ptr<HealthService> health_;
  std::unique_ptr<MetricsPage> metrics_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_monitor_;
  bool stopping_ = false;
  bool storage_reachable_ = true;
  std::thread monitor_;
};

// The storage address with any password replaced by "***", for log lines.
std::string RedactStorageAddress(const std::string& address);

}  // namespace prismdrop::server
