// Reading the server endpoint and call deadline from the command line and the environment.
#include "net/server_settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace prismdrop {

namespace {

// Builds a ServerSettings from option values and environment variables, refusing malformed input
// with std::invalid_argument. The argv overload of ReadServerSettings extracts the values with
// OptionValue, passes endpoint and deadline to the other overload, then has ReadServerTls fill in
// the TLS fields. Each setting is looked up in the environment only when its option is absent, and
// an empty variable counts as unset. The error text carries the name of the source that supplied
// the bad value.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::chrono::seconds ParseDeadline(const std::string& text, const std::string& source) {
  // Up to a day; longer values are surely a typo and would overflow the gRPC deadline maths.
  constexpr long kMaxSeconds = 24 * 60 * 60;
  // The checks run in this order so that std::stol sees only digits, at most six of them, and
  // cannot throw out_of_range. "86401" passes the length check and fails the limit; "0000010" is
  // refused for its length.
  if (!AllDigits(text) || text.size() > 6 || std::stol(text) > kMaxSeconds) {
    throw std::invalid_argument(source + ": expected whole seconds 0 ... 86400, got \"" + text +
                                "\"");
  }
  return std::chrono::seconds(std::stol(text));
}

// Value of option `name` in argv, in either "--name value" or "--name=value" form; the last one
// given wins. Throws when the option is the last argument and has no value.
std::optional<std::string> OptionValue(int argc, const char* const* argv, std::string_view name) {
  std::optional<std::string> value;
  // The "=" is part of the prefix, so looking for "--server" does not match "--server-deadline=5".
  const std::string prefix = std::string(name) + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == name) {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(name) + ": missing value");
      // Advancing i consumes the value, so it is not examined as an option itself, even when it
      // starts with "--".
      value = argv[++i];
    } else if (arg.substr(0, prefix.size()) == prefix) {
      value = std::string(arg.substr(prefix.size()));
    }
  }
  return value;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Splits at the last colon: "[::1]:9000" gives host "[::1]" and port "9000". Each fail() throws,
// so the code after it can rely on the condition just tested.
void CheckServerEndpoint(const std::string& endpoint, const std::string& source) {
  const auto fail = [&] {
    throw std::invalid_argument(source + ": expected HOST:PORT with a port 1 ... 65535, got \"" +
                                endpoint + "\"");
  };
  const size_t colon = endpoint.rfind(':');
  // Refusing a colon at position 0 also guarantees a non-empty host, which host.front() and
  // host.back() need below.
  if (colon == std::string::npos || colon == 0) fail();
  const std::string host = endpoint.substr(0, colon);
  const std::string port = endpoint.substr(colon + 1);
  // At most five digits reach std::stol, so it cannot overflow; the range check then catches
  // values such as 0 and 65536.
  if (!AllDigits(port) || port.size() > 5) fail();
  const long number = std::stol(port);
  if (number < 1 || number > 65535) fail();
  // A bare IPv6 address must be bracketed, or its last group would be taken for the port.
  const bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  // "::1:9000" splits into host "::1" and port "9000", and is refused here because the host still
  // holds colons without brackets.
  if (!bracketed && host.find_first_of(":[] \t") != std::string::npos) fail();
}

// Leaves tls and caPem at their defaults; a caller of this overload that wants TLS must call
// ReadServerTls as well. An option given as an empty string is checked and refused, not replaced
// by the environment.
ServerSettings ReadServerSettings(const std::optional<std::string>& serverOption,
                                  const std::optional<std::string>& deadlineOption,
                                  const EnvLookup& env) {
  ServerSettings settings;
  if (serverOption) {
    CheckServerEndpoint(*serverOption, "--server");
    settings.endpoint = *serverOption;
    settings.endpointGiven = true;
  } else if (auto fromEnv = env("PRISMDROP_SERVER"); fromEnv && !fromEnv->empty()) {
    CheckServerEndpoint(*fromEnv, "PRISMDROP_SERVER");
    settings.endpoint = *fromEnv;
    settings.endpointGiven = true;
  }
  if (deadlineOption) {
    settings.deadline = ParseDeadline(*deadlineOption, "--server-deadline");
  } else if (auto fromEnv = env("PRISMDROP_SERVER_DEADLINE"); fromEnv && !fromEnv->empty()) {
    settings.deadline = ParseDeadline(*fromEnv, "PRISMDROP_SERVER_DEADLINE");
  }
  return settings;
}

ServerSettings ReadServerSettings(int argc, const char* const* argv, const EnvLookup& env) {
  ServerSettings settings = ReadServerSettings(OptionValue(argc, argv, "--server"),
                                               OptionValue(argc, argv, "--server-deadline"), env);
  bool tlsFlag = false;
  // The flag takes no value, so only an exact match counts, at any position after the program
  // name.
  for (int i = 1; i < argc; ++i) tlsFlag = tlsFlag || std::string_view(argv[i]) == "--server-tls";
  ReadServerTls(settings, tlsFlag, OptionValue(argc, argv, "--server-ca"), env);
  return settings;
}

void ReadServerTls(ServerSettings& settings, bool tlsFlag,
                   const std::optional<std::string>& caOption, const EnvLookup& env) {
  settings.tls = tlsFlag;
  // The variable is consulted only without the flag, so "0" cannot switch off --server-tls, and a
  // malformed value goes unreported when the flag is given.
  if (auto fromEnv = env("PRISMDROP_SERVER_TLS"); !tlsFlag && fromEnv && !fromEnv->empty()) {
    if (*fromEnv != "0" && *fromEnv != "1") {
      throw std::invalid_argument("PRISMDROP_SERVER_TLS: expected 0 or 1, got \"" + *fromEnv +
                                  "\"");
    }
    settings.tls = *fromEnv == "1";
  }
  std::optional<std::string> caFile = caOption;
  const char* source = "--server-ca";
  if (!caFile) {
    if (auto fromEnv = env("PRISMDROP_SERVER_CA"); fromEnv && !fromEnv->empty()) {
      caFile = fromEnv;
      source = "PRISMDROP_SERVER_CA";
    }
  }
  if (!caFile) return;
  std::ifstream file(*caFile, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  // Only the BEGIN marker is looked for; the certificate itself is not parsed here. An empty file
  // yields no text and so fails this test too.
  if (!file || text.str().find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
    throw std::invalid_argument(std::string(source) + ": cannot read a PEM certificate from \"" +
                                *caFile + "\"");
  }
  // A CA file turns TLS on even when PRISMDROP_SERVER_TLS is "0", since this assignment comes
  // last.
  settings.tls = true;
  settings.caPem = text.str();
}

}  // namespace prismdrop
