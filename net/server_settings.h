// Where the game server is, how long a call may wait and whether it speaks TLS: read from the
// command line (--server HOST:PORT, --server-deadline SECONDS, --server-tls, --server-ca FILE)
// or the environment (PRISMDROP_SERVER, PRISMDROP_SERVER_DEADLINE, PRISMDROP_SERVER_TLS,
// PRISMDROP_SERVER_CA); the command line wins.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace prismdrop {

// Endpoint used when neither the command line nor the environment names one.
inline constexpr const char* kDefaultServerEndpoint = "127.0.0.1:9000";

// Longest time one server call may wait for its answer, in seconds. Every call answers a player
// who waits for it (a purchase, a sign-in, a level's report), so a server that accepts a call and
// never answers must fail it soon enough to say so; 10 s is far above any normal answer time.
// 0 turns the limit off.
inline constexpr int kDefaultServerDeadlineSeconds = 10;

struct ServerSettings {
  std::string endpoint = kDefaultServerEndpoint;  // HOST:PORT
  // Per-call limit; 0 = wait without limit. Set in whole seconds from outside, finer in tests.
  std::chrono::milliseconds deadline{std::chrono::seconds(kDefaultServerDeadlineSeconds)};
  bool endpointGiven = false;  // true when the command line or environment named the endpoint
  // TLS: off, or on with the system's roots, or on with the CA certificates in caPem.
  bool tls = false;
  std::string caPem;  // PEM text of the trusted CA; empty: the system's roots
};

// Looks up an environment variable; absent gives nullopt.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Reads the settings from argv (both "--server X" and "--server=X" forms; other arguments are
// ignored, they belong to other parts of the program) and then the environment. Throws
// std::invalid_argument naming the option and the value when a value is missing or malformed.
ServerSettings ReadServerSettings(int argc, const char* const* argv,
                                  const EnvLookup& env = ProcessEnvironment);

// The same from option values a program's own command-line parser has already taken
// (nullopt: the option was not given); the environment fills in what is missing.
ServerSettings ReadServerSettings(const std::optional<std::string>& serverOption,
                                  const std::optional<std::string>& deadlineOption,
                                  const EnvLookup& env = ProcessEnvironment);

// Reads the TLS settings: --server-tls (`tlsFlag`) or PRISMDROP_SERVER_TLS=1 turns TLS on with
// the system's roots; --server-ca FILE (`caOption`) or PRISMDROP_SERVER_CA turns it on trusting
// that PEM file's CA. Throws std::invalid_argument naming the source when the file cannot be read
// or the variable is not 0 or 1.
void ReadServerTls(ServerSettings& settings, bool tlsFlag,
                   const std::optional<std::string>& caOption,
                   const EnvLookup& env = ProcessEnvironment);

// Checks HOST:PORT (host not empty, port 1 ... 65535; "[::1]:9000" for IPv6). Throws
// std::invalid_argument naming `source` when it is malformed.
void CheckServerEndpoint(const std::string& endpoint, const std::string& source);

}  // namespace prismdrop
