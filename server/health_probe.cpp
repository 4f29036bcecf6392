// prismdrop-server-health: asks a game server's gRPC health service whether it serves, for
// container health checks and service monitors that have no gRPC client of their own.
// Exit code 0: SERVING; 1: anything else (not serving, unknown service, unreachable, too slow);
// 2: a bad command line.
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "server/config.h"
#include "server/health.grpc.pb.h"

namespace {

struct ProbeOptions {
  std::string address = "127.0.0.1:9000";
  std::string service;  // "": the whole server
  int timeout_seconds = 5;
  bool tls = false;      // TLS, with the system's roots unless `ca_file` names others
  std::string ca_file;   // PEM roots to trust; implies TLS
  std::string tls_name;  // the name the certificate must carry; "": the host of `address`
  bool help = false;
};

constexpr const char* kUsage =
    "Usage: prismdrop-server-health [HOST:PORT] [--service NAME] [--timeout SECONDS]\n"
    "                               [--tls] [--ca FILE] [--tls-name NAME]\n\n"
    "Asks the game server at HOST:PORT (default 127.0.0.1:9000) over gRPC health checking\n"
    "whether it serves: the whole server, or the service NAME (such as\n"
    "GameServer.GamePlayServices). Prints the status; exit code 0 when SERVING, 1 otherwise\n"
    "(also when the server does not answer within SECONDS, default 5).\n\n"
    "A server with a certificate is asked over TLS: --tls trusts the system's roots, --ca FILE\n"
    "(environment PRISMDROP_SERVER_HEALTH_CA) the PEM roots in FILE; --tls-name NAME\n"
    "(PRISMDROP_SERVER_HEALTH_TLS_NAME) is the name the certificate must carry when HOST is\n"
    "not it, e.g. 127.0.0.1 inside a container.\n";

std::optional<int> ParseSeconds(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int seconds = std::stoi(text);
  if (seconds < 1) return std::nullopt;
  return seconds;
}

// Applies `--name value`; returns why the value is bad, or "" when it is fine.
std::string ApplyValue(const std::string& name, const std::string& value, ProbeOptions& options) {
  if (name == "--service") {
    options.service = value;
  } else if (name == "--ca") {
    options.ca_file = value;
  } else if (name == "--tls-name") {
    options.tls_name = value;
  } else if (auto seconds = ParseSeconds(value)) {
    options.timeout_seconds = *seconds;
  } else {
    return "--timeout: expected whole seconds from 1 to 9999";
  }
  return "";
}

// Reads the environment and then the command line into `options`; returns why they are bad, or
// "" when they are fine.
std::string ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions& options) {
  if (const char* ca = std::getenv("PRISMDROP_SERVER_HEALTH_CA"); ca && *ca) options.ca_file = ca;
  if (const char* name = std::getenv("PRISMDROP_SERVER_HEALTH_TLS_NAME")) options.tls_name = name;
  bool address_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--tls") {
      options.tls = true;
    } else if (arg == "--service" || arg == "--timeout" || arg == "--ca" || arg == "--tls-name") {
      if (i + 1 == args.size()) return "option " + arg + " needs a value";
      if (std::string why = ApplyValue(arg, args[++i], options); !why.empty()) return why;
    } else if (arg.rfind("--", 0) == 0 || address_given) {
      return "unexpected argument '" + arg + "'";
    } else {
      if (const std::string why = prismdrop::server::CheckListenAddress(arg); !why.empty()) {
        return arg + ": " + why;
      }
      options.address = arg;
      address_given = true;
    }
  }
  return "";
}

// Plain text, or TLS with the roots and the certificate name asked for. On a CA file that cannot
// be read returns nullptr and sets `error`.
std::shared_ptr<grpc::Channel> OpenChannel(const ProbeOptions& options, std::string& error) {
  grpc::ChannelArguments arguments;
  if (!options.tls && options.ca_file.empty()) {
    return grpc::CreateCustomChannel(options.address, grpc::InsecureChannelCredentials(),
                                     arguments);
  }
  grpc::SslCredentialsOptions ssl;
  if (!options.ca_file.empty()) {
    std::ifstream file(options.ca_file);
    std::stringstream pem;
    pem << file.rdbuf();
    if (!file || pem.str().empty()) {
      error = "cannot read the CA file " + options.ca_file;
      return nullptr;
    }
    ssl.pem_root_certs = pem.str();
  }
  if (!options.tls_name.empty()) arguments.SetSslTargetNameOverride(options.tls_name);
  return grpc::CreateCustomChannel(options.address, grpc::SslCredentials(ssl), arguments);
}

const char* StatusName(grpc::health::v1::HealthCheckResponse::ServingStatus status) {
  return grpc::health::v1::HealthCheckResponse::ServingStatus_Name(status).c_str();
}

}  // namespace

int main(int argc, char** argv) {
  ProbeOptions options;
  const std::string error =
      ParseProbeArgs(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!error.empty()) {
    std::fprintf(stderr, "prismdrop-server-health: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  std::string channel_error;
  auto channel = OpenChannel(options, channel_error);
  if (!channel) {
    std::fprintf(stderr, "prismdrop-server-health: %s\n", channel_error.c_str());
    return 2;
  }
  auto stub = grpc::health::v1::Health::NewStub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() +
                       std::chrono::seconds(options.timeout_seconds));
  grpc::health::v1::HealthCheckRequest request;
  request.set_service(options.service);
  grpc::health::v1::HealthCheckResponse reply;
  const grpc::Status status = stub->Check(&context, request, &reply);
  if (!status.ok()) {
    std::fprintf(stderr, "prismdrop-server-health: %s: %s\n", options.address.c_str(),
                 status.error_message().c_str());
    return 1;
  }
  std::printf("%s\n", StatusName(reply.status()));
  return reply.status() == grpc::health::v1::HealthCheckResponse::SERVING ? 0 : 1;
}
