// Building, starting and draining the gRPC server over the store.
#include "server/game_server.h"

#include <grpcpp/ext/proto_server_reflection_plugin.h>
#include <grpcpp/resource_quota.h>

#include <filesystem>
#include <stdexcept>

#include "server/auth_service.h"
#include "server/credentials.h"
#include "server/echo_service.h"
#include "server/game_play_service.h"
#include "server/health_service.h"
#include "server/malformed_request_interceptor.h"
#include "server/mission_service.h"
#include "server/server_log.h"

namespace prismdrop::server {

namespace {

// Expired sessions are swept at start and then this often.
constexpr auto kJanitorPeriod = std::chrono::hours(1);

// Threads gRPC may run for calls at once; callers beyond wait in the queue.
constexpr int kMaxServerThreads = 256;

// The SQLite file's folder is created when missing (the default lives in the data folder).
void PrepareSqliteFolder(const std::string& address) {
  if (address.rfind("sqlite:", 0) != 0) return;
  const std::filesystem::path file(address.substr(7));
  if (!file.has_parent_path()) return;
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    throw std::runtime_error("cannot create the folder " + file.parent_path().string() + ": " +
                             error.message());
  }
}

unsigned StoreConnections() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 8 ? 8 : (cores > 32 ? 32 : cores);
}

}  // namespace

std::string RedactStorageAddress(const std::string& address) {
  std::string text = address;
  // postgresql://user:password@host/...
  if (auto scheme = text.find("://"); scheme != std::string::npos) {
    const auto at = text.find('@', scheme + 3);
    const auto colon = text.find(':', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at) {
      text.replace(colon + 1, at - colon - 1, "***");
    }
  }
  // ...?password=secret&...
  for (auto pos = text.find("password="); pos != std::string::npos;
       pos = text.find("password=", pos + 1)) {
    const auto start = pos + 9;
    auto end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    text.replace(start, end - start, "***");
  }
  return text;
}

std::unique_ptr<RunningServer> RunningServer::Start(const ServerConfig& config, Clock clock) {
  if (!InitCredentials()) throw std::runtime_error("libsodium could not start");
  std::string zone_error;
  auto zone = TimeZone::Load(config.time_zone, &zone_error);
  if (!zone) throw std::runtime_error(zone_error);

  std::unique_ptr<RunningServer> server(new RunningServer());
  PrepareSqliteFolder(config.storage);
  StoreOptions store_options;
  store_options.max_connections = StoreConnections();
  try {
    server->store_ = OpenStore(config.storage, store_options);
  } catch (const StoreError& error) {
    throw std::runtime_error("cannot open the store " + RedactStorageAddress(config.storage) +
                             ": " + error.what());
  }

  ServiceSettings settings;
  settings.token_lifetime = config.token_lifetime;
  settings.ranking_size = static_cast<uint32_t>(config.ranking_size);
  settings.zone = *zone;
  server->context_ =
      std::make_unique<ServiceContext>(*server->store_, std::move(settings), std::move(clock));
  server->echo_ = std::make_unique<EchoService>();
  server->auth_ = std::make_unique<AuthService>(*server->context_);
  server->game_play_ = std::make_unique<GamePlayService>(*server->context_);
  server->missions_ = std::make_unique<MissionService>(*server->context_);

  server->health_ = std::make_unique<HealthService>();
  grpc::reflection::InitProtoReflectionServerBuilderPlugin();
  grpc::ServerBuilder builder;
  builder.AddListeningPort(config.listen, grpc::InsecureServerCredentials(), &server->port_);
  builder.SetMaxReceiveMessageSize(kMaxRequestBytes);
  grpc::ResourceQuota quota("prismdrop-server");
  quota.SetMaxThreads(kMaxServerThreads);
  builder.SetResourceQuota(quota);
  builder.RegisterService(server->echo_.get());
  builder.RegisterService(server->auth_.get());
  builder.RegisterService(server->game_play_.get());
  builder.RegisterService(server->missions_.get());
  builder.RegisterService(server->health_.get());
  std::vector<std::unique_ptr<grpc::experimental::ServerInterceptorFactoryInterface>> interceptors;
  interceptors.push_back(std::make_unique<MalformedRequestInterceptorFactory>());
  builder.experimental().SetInterceptorCreators(std::move(interceptors));
  server->server_ = builder.BuildAndStart();
  if (!server->server_ || server->port_ == 0) {
    throw std::runtime_error("cannot listen on " + config.listen +
                             " (address in use or not local?)");
  }
  server->janitor_ = std::thread([raw = server.get()] { raw->RunJanitor(); });
  LogNotice("server", "listening on " + config.listen.substr(0, config.listen.rfind(':')) + ":" +
                          std::to_string(server->port_) + " with " +
                          RedactStorageAddress(config.storage));
  return server;
}

RunningServer::~RunningServer() {
  Shutdown();
}

void RunningServer::Shutdown(std::chrono::milliseconds grace) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_janitor_.notify_all();
  const bool started = server_ != nullptr;
  if (server_) {
    health_->Shutdown();
    server_->Shutdown(std::chrono::system_clock::now() + grace);
    server_->Wait();
  }
  if (janitor_.joinable()) janitor_.join();
  server_.reset();
  store_.reset();  // closes the database once no call can reach it
  if (started) LogNotice("server", "stopped");
}

void RunningServer::RunJanitor() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    try {
      const auto removed = store_->DeleteExpiredSessions(context_->Now());
      if (removed > 0)
        LogInfo("server", "removed " + std::to_string(removed) + " expired sessions");
    } catch (const StoreError& error) {
      LogWarn("storage", std::string("sweeping expired sessions failed: ") + error.what());
    }
    lock.lock();
    wake_janitor_.wait_for(lock, kJanitorPeriod, [this] { return stopping_; });
  }
}

}  // namespace prismdrop::server
