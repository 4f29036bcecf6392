// prismdrop-server-health: asks a game server's gRPC health service whether it serves, for
// container health checks and service monitors that have no gRPC client of their own.
// Exit code 0: SERVING; 1: anything else (not serving, unknown service, unreachable, too slow);
// 2: a bad command line.
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "server/config.h"
#include "server/health.grpc.pb.h"

namespace {

struct ProbeOptions {
  std::string address = "127.0.0.1:9000";
  std::string service;  // "": the whole server
  int timeout_seconds = 5;
  bool help = false;
};

constexpr const char* kUsage =
    "Usage: prismdrop-server-health [HOST:PORT] [--service NAME] [--timeout SECONDS]\n\n"
    "Asks the game server at HOST:PORT (default 127.0.0.1:9000) over gRPC health checking\n"
    "whether it serves: the whole server, or the service NAME (such as\n"
    "GameServer.GamePlayServices). Prints the status; exit code 0 when SERVING, 1 otherwise\n"
    "(also when the server does not answer within SECONDS, default 5).\n";

std::optional<int> ParseSeconds(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int seconds = std::stoi(text);
  if (seconds < 1) return std::nullopt;
  return seconds;
}

// Reads the command line into `options`; returns why it is bad, or "" when it is fine.
std::string ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions& options) {
  bool address_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--service" || arg == "--timeout") {
      if (i + 1 == args.size()) return "option " + arg + " needs a value";
      const std::string& value = args[++i];
      if (arg == "--service") {
        options.service = value;
      } else if (auto seconds = ParseSeconds(value)) {
        options.timeout_seconds = *seconds;
      } else {
        return "--timeout: expected whole seconds from 1 to 9999";
      }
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

  auto channel = grpc::CreateChannel(options.address, grpc::InsecureChannelCredentials());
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
