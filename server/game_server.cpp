// Building, starting and draining the gRPC server over the store.
#include "server/game_server.h"

#include <absl/synchronization/mutex.h>
#include <grpcpp/ext/proto_server_reflection_plugin.h>
#include <grpcpp/resource_quota.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/auth_service.h"
#include "server/connection_limit.h"
#include "server/credentials.h"
#include "server/echo_service.h"
#include "server/game_play_service.h"
#include "server/health_service.h"
#include "server/malformed_request_interceptor.h"
#include "server/metrics.h"
#include "server/mission_service.h"
#include "server/server_log.h"
#include "server/server_secret.h"
#include "server/shop_catalogues.h"

namespace prismdrop::server {

namespace {

// Expired sessions are swept at start and then this often.
constexpr auto kSweepPeriod = std::chrono::hours(1);
// How long the ids of applied changes are kept: a client sends a change again at its next
// sign-in after a lost reply, so within days; a device away longer than this may count a
// resent boost use twice.
constexpr UnixMicros kAppliedChangeLifetime = 90LL * 24 * 3600 * 1000000;
// How often the store is probed for health, and the live sessions counted for the metrics.
constexpr auto kProbePeriod = std::chrono::seconds(1);
constexpr int kProbesPerSessionCount = 30;
// A client that connects must send its first HTTP/2 frames within this time, so connections
// opened and left silent do not hold descriptors for long.
constexpr auto kHandshakeTimeout = std::chrono::seconds(20);
// A keepalive ping not answered within this time closes the connection.
constexpr auto kKeepaliveTimeout = std::chrono::seconds(20);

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

std::string ReadPemFile(const std::string& path, const char* what) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  if (!file || text.str().empty()) {
    throw std::runtime_error(std::string("cannot read the TLS ") + what + " " + path);
  }
  return text.str();
}

// TLS when a certificate is configured; otherwise plain text, which an address reachable from
// other machines gets only when the operator says --insecure. `mode` says which, for the log.
std::shared_ptr<grpc::ServerCredentials> ListenCredentials(const ServerConfig& config,
                                                           std::string& mode) {
  if (!config.tls_cert.empty()) {
    grpc::SslServerCredentialsOptions options;
    options.pem_key_cert_pairs.push_back(
        {ReadPemFile(config.tls_key, "key"), ReadPemFile(config.tls_cert, "certificate")});
    mode = "TLS";
    return grpc::SslServerCredentials(options);
  }
  if (IsLoopbackAddress(config.listen)) {
    mode = "plain text (no TLS) on loopback";
  } else if (config.insecure) {
    mode = "plain text (no TLS) on a non-loopback address, allowed by --insecure";
  } else {
    throw std::runtime_error("refusing to serve plain text (no TLS) on " + config.listen +
                             ", which is not a loopback address: give --tls-cert and --tls-key, "
                             "or --insecure to allow it");
  }
  return grpc::InsecureServerCredentials();
}

int Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<int>(duration.count());
}

// Idle connections, keepalive and the handshake limit; the connection cap and the open-file
// limit are set for the whole process. Returns the log line saying what is in force.
std::string LimitConnections(const ServerConfig& config, grpc::ServerBuilder& builder) {
  builder.AddChannelArgument(GRPC_ARG_MAX_CONNECTION_IDLE_MS, Milliseconds(config.idle_timeout));
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, Milliseconds(config.keepalive));
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, Milliseconds(kKeepaliveTimeout));
  builder.AddChannelArgument(GRPC_ARG_SERVER_HANDSHAKE_TIMEOUT_MS, Milliseconds(kHandshakeTimeout));
  const FileLimit files = RaiseOpenFileLimit();
  const int cap = SetConnectionCap(config.max_connections, files.now);
  std::string line = "open-file limit " + std::to_string(files.now);
  if (files.now != files.before) line += " (raised from " + std::to_string(files.before) + ")";
  line += "; at most " + std::to_string(cap) + " connections";
  if (cap != config.max_connections) {
    line += " (" + std::to_string(config.max_connections) + " asked, kept below the limit)";
  }
  line += ", idle timeout " + std::to_string(config.idle_timeout.count()) + " s, keepalive every " +
          std::to_string(config.keepalive.count()) + " s";
  return line;
}

StoreOptions StoreOptionsFor(const ServerConfig& config, const std::string& platform_key) {
  StoreOptions options;
  options.max_connections = StoreConnections();
  options.connect_timeout = config.storage_connect_timeout;
  options.statement_timeout = config.storage_statement_timeout;
  options.platform_id_hash = [platform_key](std::string_view id) {
    return PlatformIdHash(platform_key, id);
  };
  return options;
}

// The key of the platform id hashes from the secret file: the configured one, else beside the
// SQLite file; PostgreSQL needs it named. A store in memory forgets its players when it closes,
// so its key is a fresh one that no file keeps.
std::string PlatformKeyOf(const ServerConfig& config) {
  if (config.storage == "sqlite::memory:") return SecretKeyFromHex(NewSecretKeyHex());
  if (!config.secret_file.empty()) return LoadOrCreateSecret(config.secret_file);
  if (config.storage.rfind("sqlite:", 0) == 0) {
    return LoadOrCreateSecret(DefaultSecretFile(config.storage, "."));
  }
  throw std::runtime_error("name the secret file (--secret-file) for a PostgreSQL store");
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
  // The gRPC library's mutexes would otherwise record every lock order in a graph to look for
  // deadlocks, a debugging aid that costs a few per cent of every call.
  absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);
  std::string zone_error;
  auto zone = TimeZone::Load(config.time_zone, &zone_error);
  if (!zone) throw std::runtime_error(zone_error);
  std::string mode;
  const auto credentials = ListenCredentials(config, mode);

  // The levels and the catalogue are read before the store is touched: a bad file stops here.
  ServiceSettings settings;
  settings.token_lifetime = config.token_lifetime;
  settings.ranking_size = static_cast<uint32_t>(config.ranking_size);
  settings.zone = *zone;
  settings.levels = config.level_texts ? ReadShippedLevels(config.level_texts, "the game's data")
                                       : LoadShippedLevels(config.levels);
  settings.catalogue = config.shop_catalogue.empty() ? BuiltInShopCatalogue()
                                                     : LoadShopCatalogue(config.shop_catalogue);
  settings.sign_ins_per_minute = config.sign_ins_per_minute;
  settings.registrations_per_minute = config.registrations_per_minute;

  std::unique_ptr<RunningServer> server(new RunningServer());
  PrepareSqliteFolder(config.storage);
  const std::string platform_key = PlatformKeyOf(config);
  try {
    server->store_ = OpenStore(config.storage, StoreOptionsFor(config, platform_key));
  } catch (const StoreError& error) {
    throw std::runtime_error("cannot open the store " + RedactStorageAddress(config.storage) +
                             ": " + error.what());
  }

  settings.platform_id_key = platform_key;
  server->context_ =
      std::make_unique<ServiceContext>(*server->store_, std::move(settings), std::move(clock));
  server->echo_ = std::make_unique<EchoService>();
  server->auth_ = std::make_unique<AuthService>(*server->context_);
  server->game_play_ = std::make_unique<GamePlayService>(*server->context_);
  server->missions_ = std::make_unique<MissionService>(*server->context_);
  server->health_ = std::make_unique<HealthService>();
  if (!config.metrics.empty()) {
    server->metrics_ = std::make_unique<MetricsPage>(
        config.metrics, [store = server->store_.get()] { return store->Stats(); });
  }

  grpc::reflection::InitProtoReflectionServerBuilderPlugin();
  grpc::ServerBuilder builder;
  builder.AddListeningPort(config.listen, credentials, &server->port_);
  builder.SetMaxReceiveMessageSize(kMaxRequestBytes);
  const std::string limits = LimitConnections(config, builder);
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
  auto sign_in_queue = builder.AddCompletionQueue();
  server->server_ = builder.BuildAndStart();
  if (!server->server_ || server->port_ == 0) {
    throw std::runtime_error("cannot listen on " + config.listen +
                             " (address in use or not local?)");
  }
  server->auth_->Start(std::move(sign_in_queue));
  server->monitor_ = std::thread([raw = server.get()] { raw->RunMonitor(); });
  LogNotice("server", limits);
  if (server->metrics_) {
    LogNotice("server", "metrics at http://" + config.metrics.substr(0, config.metrics.rfind(':')) +
                            ":" + std::to_string(server->metrics_->port()) + "/metrics");
  }
  LogNotice("server", "listening on " + config.listen.substr(0, config.listen.rfind(':')) + ":" +
                          std::to_string(server->port_) + " with " +
                          RedactStorageAddress(config.storage) + ", " + mode);
  return server;
}

RunningServer::~RunningServer() {
  Shutdown();
}

int RunningServer::metrics_port() const {
  return metrics_ ? metrics_->port() : 0;
}

void RunningServer::Shutdown(std::chrono::milliseconds grace) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_monitor_.notify_all();
  const bool started = server_ != nullptr;
  if (server_) {
    health_->Shutdown();
    server_->Shutdown(std::chrono::system_clock::now() + grace);
    server_->Wait();
    auth_->Stop();  // sign-ins still running are answered before the store closes
  }
  if (monitor_.joinable()) monitor_.join();
  server_.reset();
  metrics_.reset();
  store_.reset();  // closes the database once no call can reach it
  if (started) LogNotice("server", "stopped");
}

void RunningServer::ProbeStore() {
  std::string why;
  try {
    store_->Ping();
  } catch (const StoreError& error) {
    why = error.what();
  }
  const bool reachable = why.empty();
  health_->SetStorageReachable(reachable);
  SetStorageUp(reachable);
  if (reachable == storage_reachable_) return;
  storage_reachable_ = reachable;
  if (reachable) {
    LogNotice("storage", "the store answers again; health is SERVING");
  } else {
    LogError("storage", "the store cannot be reached; health is NOT_SERVING: " + why);
  }
}

void RunningServer::SweepSessions() {
  try {
    const auto removed = store_->DeleteExpiredSessions(context_->Now());
    if (removed > 0) LogInfo("server", "removed " + std::to_string(removed) + " expired sessions");
  } catch (const StoreError& error) {
    LogWarn("storage", std::string("sweeping expired sessions failed: ") + error.what());
  }
  try {
    const auto removed =
        store_->DeleteAppliedChangesBefore(context_->Now() - kAppliedChangeLifetime);
    if (removed > 0) LogInfo("server", "forgot " + std::to_string(removed) + " old change ids");
  } catch (const StoreError& error) {
    LogWarn("storage", std::string("sweeping old change ids failed: ") + error.what());
  }
}

void RunningServer::RunMonitor() {
  auto next_sweep = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (int probe = 0; !stopping_; ++probe) {
    lock.unlock();
    ProbeStore();
    if (storage_reachable_ && std::chrono::steady_clock::now() >= next_sweep) {
      SweepSessions();
      next_sweep = std::chrono::steady_clock::now() + kSweepPeriod;
    }
    if (metrics_ && storage_reachable_ && probe % kProbesPerSessionCount == 0) {
      try {
        metrics_->SetLiveSessions(store_->CountLiveSessions(context_->Now()));
      } catch (const StoreError&) {
        // The next probe finds the store gone and says so.
      }
    }
    lock.lock();
    wake_monitor_.wait_for(lock, kProbePeriod, [this] { return stopping_; });
  }
}

}  // namespace prismdrop::server
