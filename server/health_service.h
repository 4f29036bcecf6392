// gRPC health checking for the game server, as a synchronous service beside the game's own.
// The whole server ("") and each of the four game services answer SERVING while the store is
// reachable and the server runs, NOT_SERVING while the store cannot be reached and once the
// server starts to stop; any other name is SERVICE_UNKNOWN (Check answers NOT_FOUND).
// gRPC's built-in health service runs on the callback API, whose extra polling threads cost the
// synchronous game services about a third of their calls per second under load.
//
// A Watch stream holds one server thread for as long as it is open, so only a few may be open at
// once: beyond them Watch answers RESOURCE_EXHAUSTED at once and the threads stay with the game.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>

#include "server/health.grpc.pb.h"

namespace prismdrop::server {

// Most Watch streams open at once.
inline constexpr int kMaxHealthWatchers = 16;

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

  // Whether the store answers; watchers hear of a change at once.
  void SetStorageReachable(bool reachable);
  // Every known service answers NOT_SERVING from now on, and watchers end.
  void Shutdown();

 private:
  grpc::health::v1::HealthCheckResponse::ServingStatus StatusOf(std::string_view service);
  // The same with mutex_ held.
  grpc::health::v1::HealthCheckResponse::ServingStatus Serving() const;
  // Counts a new watcher; false when kMaxHealthWatchers are open already.
  bool EnterWatch();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool storage_reachable_ = true;
  int watchers_ = 0;
};

}  // namespace prismdrop::server
