// GameServer.GameAuthServices: Register and Login for Google players and for accounts with a
// password. Both answer a fresh session token; failures answer `success` false.
//
// Both wait for the commit of the new session (and a password check may wait for a slot), so
// they run on the service's own threads (WorkerCalls) rather than on gRPC's synchronous pool.
#pragma once

#include "proto/GameServer.grpc.pb.h"
#include "server/peer_limits.h"
#include "server/service_context.h"
#include "server/worker_calls.h"

namespace prismdrop::server {

using AuthServiceBase = ::GameServer::GameAuthServices::WithRawMethod_Register<
    ::GameServer::GameAuthServices::WithRawMethod_Login<::GameServer::GameAuthServices::Service>>;

class AuthService final : public AuthServiceBase {
 public:
  explicit AuthService(const ServiceContext& context);

  // Once the server is built: serves the calls from `queue`, added to the builder for this
  // service. After the server's Shutdown: Stop, which answers the calls still running.
  void Start(std::unique_ptr<grpc::ServerCompletionQueue> queue) { calls_.Start(std::move(queue)); }
  void Stop() { calls_.Stop(); }

 private:
  // Threads for sign-ins and sign-ups: enough for as many commits as group commit joins at a
  // time. Calls beyond the queue are refused with RESOURCE_EXHAUSTED.
  static constexpr std::size_t kWorkerThreads = 64;
  static constexpr std::size_t kMaxQueuedCalls = 4096;

  // Serves `method` ("/package.Service/Method"): `ask` is its RequestX, `answer` runs one call.
  template <typename Request, typename Ask>
  void Serve(const char* method, Ask ask,
             grpc::Status (AuthService::*answer)(const std::string& peer, const Request& request,
                                                 GameServerAuth::GameServerAuthReply& reply));

  grpc::Status AnswerRegister(const std::string& peer,
                              const GameServerAuth::RegisterRequest& request,
                              GameServerAuth::GameServerAuthReply& reply);
  grpc::Status AnswerLogin(const std::string& peer, const GameServerAuth::LoginRequest& request,
                           GameServerAuth::GameServerAuthReply& reply);

  // The player a request signs up or signs in, or empty with `why` set.
  std::optional<UserId> RegisteredUser(const GameServerAuth::RegisterRequest& request,
                                       std::string& why);
  std::optional<UserId> LoggedInUser(const GameServerAuth::LoginRequest& request, std::string& why);

  // Issues a token for `user`, counts today as a sign-in day and fills the reply.
  void SignIn(UserId user, GameServerAuth::GameServerAuthReply& reply);

  const ServiceContext& context_;
  PeerRateLimiter sign_ins_;
  PeerRateLimiter registrations_;
  WorkerCalls calls_;  // last: its threads end, after their calls, before the rest goes
};

}  // namespace prismdrop::server
