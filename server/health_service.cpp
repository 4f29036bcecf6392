// The health checking service: the serving status of the server and of its game services.
#include "server/health_service.h"

#include <chrono>

namespace prismdrop::server {
namespace {

using grpc::health::v1::HealthCheckResponse;

constexpr std::string_view kKnownServices[] = {
    "",
    "GameServer.EchoServices",
    "GameServer.GameAuthServices",
    "GameServer.GamePlayServices",
    "GameServer.MissionServices",
};

// How often a watcher looks whether its caller has gone away.
constexpr auto kWatchPoll = std::chrono::milliseconds(500);

}  // namespace

HealthCheckResponse::ServingStatus HealthService::StatusOf(std::string_view service) {
  for (std::string_view known : kKnownServices) {
    if (service == known) {
      std::lock_guard<std::mutex> lock(mutex_);
      return stopping_ ? HealthCheckResponse::NOT_SERVING : HealthCheckResponse::SERVING;
    }
  }
  return HealthCheckResponse::SERVICE_UNKNOWN;
}

grpc::Status HealthService::Check(grpc::ServerContext*,
                                  const grpc::health::v1::HealthCheckRequest* request,
                                  HealthCheckResponse* reply) {
  const auto status = StatusOf(request->service());
  if (status == HealthCheckResponse::SERVICE_UNKNOWN) {
    return grpc::Status(grpc::StatusCode::NOT_FOUND, "unknown service");
  }
  reply->set_status(status);
  return grpc::Status::OK;
}

grpc::Status HealthService::Watch(grpc::ServerContext* context,
                                  const grpc::health::v1::HealthCheckRequest* request,
                                  grpc::ServerWriter<HealthCheckResponse>* writer) {
  HealthCheckResponse reply;
  reply.set_status(StatusOf(request->service()));
  if (!writer->Write(reply)) return grpc::Status::OK;
  if (reply.status() == HealthCheckResponse::SERVICE_UNKNOWN) return grpc::Status::OK;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_ && !context->IsCancelled()) changed_.wait_for(lock, kWatchPoll);
  lock.unlock();
  if (!context->IsCancelled()) {
    reply.set_status(HealthCheckResponse::NOT_SERVING);
    writer->Write(reply);
  }
  return grpc::Status::OK;
}

void HealthService::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

}  // namespace prismdrop::server
