// Test harness for the server: temporary folders, a server started on a free loopback port over
// a chosen backend with a clock the test moves, stubs on one channel, and raw calls that send
// any bytes to any method.
#pragma once

// gRPC's blocking-call templates trip GCC's null-dereference analysis once inlined into test
// code at -O2 (in gRPC's own headers); the tests that include this harness do not use it.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "proto/GameServer.grpc.pb.h"
#include "server/game_server.h"

namespace prismdrop::server::testing {

// A folder under the system's temporary folder, deleted with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// 2026-06-15T10:00:00Z, a Monday, in microseconds.
inline constexpr UnixMicros kStartTime = 1781517600LL * 1000000;
inline constexpr UnixMicros kDayMicros = 86400LL * 1000000;

// The settings of a test server: loopback, a free port, the calendar day in UTC, a secret file
// of its own and no per-peer limits (tests sign many players in from one address).
ServerConfig TestServerConfig(const std::string& storage, const std::string& secret_folder);

// A server on 127.0.0.1 with its own clock, and stubs for the four services.
class TestServer {
 public:
  // `storage` is "sqlite:PATH" or a PostgreSQL URI; the calendar day is UTC.
  explicit TestServer(const std::string& storage, int ranking_size = 5);
  // The same with `adjust` changing the settings first (limits, TLS ...).
  TestServer(const std::string& storage, const std::function<void(ServerConfig&)>& adjust);
  ~TestServer();

  std::string endpoint() const { return "127.0.0.1:" + std::to_string(server_->port()); }
  Store& store() const { return server_->store(); }
  RunningServer& server() const { return *server_; }
  void Advance(UnixMicros micros) { now_ += micros; }
  UnixMicros now() const { return now_; }

  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<::GameServer::EchoServices::Stub> echo;
  std::unique_ptr<::GameServer::GameAuthServices::Stub> auth;
  std::unique_ptr<::GameServer::GamePlayServices::Stub> play;
  std::unique_ptr<::GameServer::MissionServices::Stub> missions;

  // Registers a Google player; fails the test when refused. Returns the reply.
  GameServerAuth::GameServerAuthReply RegisterGoogle(const std::string& google_id);
  // The token of a freshly registered Google player.
  std::string NewPlayerToken(const std::string& google_id);

 private:
  void Start(ServerConfig config);

  TempDir secret_folder_;
  std::atomic<UnixMicros> now_{kStartTime};
  std::unique_ptr<RunningServer> server_;
};

// The lowest score that earns `stars` (0 to 3) on shipped level `stage`, read from the level
// files the test server judges results by.
uint32_t ScoreEarning(uint32_t stage, uint32_t stars);

// Makes one blocking call and returns the reply; a failed status fails the test unless the
// caller asks for it through `status`.
template <typename Reply, typename Stub, typename Request>
Reply Invoke(Stub& stub, grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
             const Request& request, grpc::Status* status = nullptr) {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
  Reply reply;
  const grpc::Status result = (stub.*method)(&context, request, &reply);
  if (status != nullptr) {
    *status = result;
  } else if (!result.ok()) {
    ADD_FAILURE() << "call failed: " << result.error_message();
  }
  return reply;
}

// A request that carries only `token`.
template <typename Request>
Request WithToken(const std::string& token) {
  Request request;
  request.set_token(token);
  return request;
}

// A channel to `endpoint` with the client's default limits.
std::shared_ptr<grpc::Channel> LoopbackChannel(const std::string& endpoint);

struct RawReply {
  grpc::Status status;
  std::string bytes;
};

// Sends `payload` as the whole request message of the unary method at `path`
// ("/GameServer.EchoServices/Echo") and waits for the answer.
RawReply RawUnaryCall(const std::shared_ptr<grpc::Channel>& channel, const std::string& path,
                      const std::string& payload);

}  // namespace prismdrop::server::testing
