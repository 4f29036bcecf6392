// gRPC health checking for the game server, as a synchronous service beside the game's own.
// The whole server ("") and each of the four game services answer SERVING until the server
// starts to stop, then NOT_SERVING; any other name is SERVICE_UNKNOWN (Check answers NOT_FOUND).
// gRPC's built-in health service runs on the callback API, whose extra polling threads cost the
// synchronous game services about a third of their calls per second under load.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>

#include "server/health.grpc.pb.h"

namespace prismdrop::server {

class HealthService final : public grpc::health::v1::Health::Service {
 public:
  grpc::Status Check(grpc::ServerContext* context,
                     const grpc::health::v1::HealthCheckRequest* request,
                     grpc::health::v1::HealthCheckResponse* reply) override;
  // Sends the status now and again whenever it changes, until the caller goes away or the
  // server stops.
  grpc::Status Watch(grpc::ServerContext* context,
                     const grpc::health::v1::HealthCheckRequest* request,
                     grpc::ServerWriter<grpc::health::v1::HealthCheckResponse>* writer) override;

  // Every known service answers NOT_SERVING from now on, and watchers end.
  void Shutdown();

 private:
  grpc::health::v1::HealthCheckResponse::ServingStatus StatusOf(std::string_view service);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
};

}  // namespace prismdrop::server
