// GameServer.EchoServices: answers a message with itself, for connectivity checks.
#pragma once

#include "proto/GameServer.grpc.pb.h"

namespace prismdrop::server {

class EchoService final : public ::GameServer::EchoServices::Service {
 public:
  grpc::Status Echo(grpc::ServerContext*, const ::Echo::EchoRequest* request,
                    ::Echo::EchoReply* reply) override;
};

}  // namespace prismdrop::server
