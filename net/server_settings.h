// Where the game server is and how long a call may wait: read from the command line
// (--server HOST:PORT, --server-deadline SECONDS) or the environment (PRISMDROP_SERVER,
// PRISMDROP_SERVER_DEADLINE); the command line wins.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Endpoint used when neither the command line nor the environment names one.
inline constexpr const char* kDefaultServerEndpoint = "127.0.0.1:9000";

// Longest time one server call may wait for its answer, in seconds. Calls block the frame loop,
// so a server that accepts a call and never answers would otherwise freeze the game for good;
// 30 s is far above any normal answer time. 0 turns the limit off.
inline constexpr int kDefaultServerDeadlineSeconds = 30;

struct ServerSettings {
  std::string endpoint = kDefaultServerEndpoint;  // HOST:PORT
  // Per-call limit; 0 = wait without limit. Set in whole seconds from outside, finer in tests.
  std::chrono::milliseconds deadline{std::chrono::seconds(kDefaultServerDeadlineSeconds)};
  bool endpointGiven = false;  // true when the command line or environment named the endpoint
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

// Checks HOST:PORT (host not empty, port 1 ... 65535; "[::1]:9000" for IPv6). Throws
// std::invalid_argument naming `source` when it is malformed.
void CheckServerEndpoint(const std::string& endpoint, const std::string& source);
