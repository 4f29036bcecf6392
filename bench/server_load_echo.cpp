// The bare echo server.
#include "bench/server_load_echo.h"

#include <stdexcept>

#include "server/game_server.h"

namespace prismdrop::bench {

grpc::Status BareEchoServer::Service::Echo(grpc::ServerContext*, const ::Echo::EchoRequest* request,
                                           ::Echo::EchoReply* reply) {
  reply->set_success(true);
  reply->set_msg(request->msg());
  return grpc::Status::OK;
}

BareEchoServer::BareEchoServer() {
  // The game server turns on gRPC's process-wide default health service; this one stays bare.
  grpc::EnableDefaultHealthCheckService(false);
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
  builder.SetMaxReceiveMessageSize(server::kMaxRequestBytes);
  builder.RegisterService(&service_);
  server_ = builder.BuildAndStart();
  if (!server_ || port_ == 0) throw std::runtime_error("bare echo server did not start");
}

BareEchoServer::~BareEchoServer() {
  server_->Shutdown();
  server_->Wait();
}

}  // namespace prismdrop::bench
