// GameServer.GameAuthServices: Register and Login for Google players and for accounts with a
// password. Both answer a fresh session token; failures answer `success` false.
#pragma once

#include "proto/GameServer.grpc.pb.h"
#include "server/peer_limits.h"
#include "server/service_context.h"

namespace prismdrop::server {

class AuthService final : public ::GameServer::GameAuthServices::Service {
 public:
  explicit AuthService(const ServiceContext& context)
      : context_(context),
        sign_ins_(context.settings().sign_ins_per_minute),
        registrations_(context.settings().registrations_per_minute) {}

  grpc::Status Register(grpc::ServerContext* server_context,
                        const GameServerAuth::RegisterRequest* request,
                        GameServerAuth::GameServerAuthReply* reply) override;
  grpc::Status Login(grpc::ServerContext* server_context,
                     const GameServerAuth::LoginRequest* request,
                     GameServerAuth::GameServerAuthReply* reply) override;

 private:
  // The player a request signs up or signs in, or empty with `why` set.
  std::optional<UserId> RegisteredUser(const GameServerAuth::RegisterRequest& request,
                                       std::string& why);
  std::optional<UserId> LoggedInUser(const GameServerAuth::LoginRequest& request, std::string& why);

  // Issues a token for `user`, counts today as a sign-in day and fills the reply.
  void SignIn(UserId user, GameServerAuth::GameServerAuthReply& reply);

  const ServiceContext& context_;
  PeerRateLimiter sign_ins_;
  PeerRateLimiter registrations_;
};

}  // namespace prismdrop::server
