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

bool IsKnown(std::string_view service) {
  for (std::string_view known : kKnownServices) {
    if (service == known) return true;
  }
  return false;
}

}  // namespace

HealthCheckResponse::ServingStatus HealthService::Serving() const {
  return stopping_ || !storage_reachable_ ? HealthCheckResponse::NOT_SERVING
                                          : HealthCheckResponse::SERVING;
}

HealthCheckResponse::ServingStatus HealthService::StatusOf(std::string_view service) {
  if (!IsKnown(service)) return HealthCheckResponse::SERVICE_UNKNOWN;
  std::lock_guard<std::mutex> lock(mutex_);
  return Serving();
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

bool HealthService::EnterWatch() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (watchers_ >= kMaxHealthWatchers) return false;
  ++watchers_;
  return true;
}

grpc::Status HealthService::Watch(grpc::ServerContext* context,
                                  const grpc::health::v1::HealthCheckRequest* request,
                                  grpc::ServerWriter<HealthCheckResponse>* writer) {
  HealthCheckResponse reply;
  reply.set_status(StatusOf(request->service()));
  if (reply.status() == HealthCheckResponse::SERVICE_UNKNOWN) {
    writer->Write(reply);
    return grpc::Status::OK;
  }
  if (!EnterWatch()) {
    return grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                        "too many health watchers; use Check or try again later");
  }
  bool open = writer->Write(reply);
  std::unique_lock<std::mutex> lock(mutex_);
  while (open && !stopping_ && !context->IsCancelled()) {
    changed_.wait_for(lock, kWatchPoll);
    if (Serving() == reply.status()) continue;
    reply.set_status(Serving());
    lock.unlock();
    open = writer->Write(reply);
    lock.lock();
  }
  --watchers_;
  lock.unlock();
  if (open && !context->IsCancelled() && reply.status() != HealthCheckResponse::NOT_SERVING) {
    reply.set_status(HealthCheckResponse::NOT_SERVING);
    writer->Write(reply);
  }
  return grpc::Status::OK;
}

void HealthService::SetStorageReachable(bool reachable) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (storage_reachable_ == reachable) return;
    storage_reachable_ = reachable;
  }
  changed_.notify_all();
}

void HealthService::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

}  // namespace prismdrop::server
