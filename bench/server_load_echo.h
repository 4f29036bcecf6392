// A bare gRPC echo server for the load generator: the same gRPC server model and message limit
// as prismdrop-server, with nothing behind the echo method, so the game server's calls per
// second can be compared with what gRPC itself gives on this machine.
#pragma once

#include <grpcpp/grpcpp.h>

#include <memory>

#include "proto/GameServer.grpc.pb.h"

namespace prismdrop::bench {

class BareEchoServer {
 public:
  // Listens on 127.0.0.1 on a free port.
  BareEchoServer();
  ~BareEchoServer();
  int port() const { return port_; }

 private:
  class Service final : public ::GameServer::EchoServices::Service {
    grpc::Status Echo(grpc::ServerContext*, const ::Echo::EchoRequest* request,
                      ::Echo::EchoReply* reply) override;
  };
  Service service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

}  // namespace prismdrop::bench
