// Settings of prismdrop-server: built-in defaults, then a config file, then the environment, then
// the command line, each later source overriding the earlier ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/server_log.h"

namespace prismdrop::server {

// Looks up an environment variable; absent gives nullopt.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// The level folder a configuration starts with: the build's assets/Levels, unless the program
// set another (an installed server reads the copy installed beside it). Set before any
// configuration is made; not for use while settings are read on other threads.
std::string DefaultLevelsFolder();
void SetDefaultLevelsFolder(const std::string& folder);

struct ServerConfig {
  std::string listen = "127.0.0.1:9000";                // HOST:PORT; port 0 picks a free port
  std::string storage;                                  // "sqlite:PATH" or "postgresql://..."
  std::chrono::seconds token_lifetime{30 * 24 * 3600};  // the game signs in once per start
  int ranking_size = 5;                                 // rows in GetUserRankList
  LogLevel log_level = LogLevel::kInfo;
  std::string time_zone = "local";  // zone of the calendar day: "local", "UTC", "+05:30", IANA
  std::string config_file;          // the file the settings were read from, if any

  // TLS: both files (PEM) or neither. Without them the server listens in plain text, which it
  // allows only on a loopback address unless `insecure` is set.
  std::string tls_cert;
  std::string tls_key;
  bool insecure = false;
  // The key of the platform id hashes; empty: "prismdrop-server.secret" beside the SQLite file
  // (PostgreSQL: in the data folder). Made on first start, owner-only.
  std::string secret_file;

  // Connections: the most open at once, how long one may sit without calls, keepalive pings.
  int max_connections = 4096;
  std::chrono::seconds idle_timeout{600};
  std::chrono::seconds keepalive{60};
  // Sign-ins (Login) and registrations per minute from one peer address; 0 = no limit.
  int sign_ins_per_minute = 60;
  int registrations_per_minute = 20;

  // PostgreSQL: how long connecting and one statement may take.
  std::chrono::seconds storage_connect_timeout{5};
  std::chrono::seconds storage_statement_timeout{10};

  // HOST:PORT of the Prometheus metrics page; empty: no metrics page.
  std::string metrics;
  // The game's level files: which stages exist and the scores their stars take.
  std::string levels = DefaultLevelsFolder();
  // Reads the level files instead of `levels` when set (the game's embedded server hands over
  // its own data, which may be an archive); called at start only.
  std::function<std::optional<std::string>(uint32_t number)> level_texts;
  std::string shop_catalogue;  // a catalogue file; empty: the game's own, built in
};

struct ConfigOutcome {
  ServerConfig config;
  bool help = false;  // --help was given: print HelpText() and stop
  std::string error;  // not empty: what was wrong and where; the config is not usable
};

// Reads the settings. `args` are the command-line arguments without the program name, in the
// forms "--name value" and "--name=value". The config file is the one named by --config or
// PRISMDROP_SERVER_CONFIG; lines are "name = value", '#' starts a comment. `default_data_dir`
// is where the default SQLite file goes when no storage is named.
ConfigOutcome LoadServerConfig(const std::vector<std::string>& args, const EnvLookup& env,
                               const std::string& default_data_dir);

// The --help text: every setting with its flag, environment variable and default.
std::string HelpText();

// The player's data folder for the server file: $XDG_DATA_HOME/prismdrop or
// $HOME/.local/share/prismdrop; "." when neither is set.
std::string DefaultDataDir(const EnvLookup& env);

// Parses "30d", "12h", "15m", "45s" or plain seconds; nullopt when malformed or not positive.
std::optional<std::chrono::seconds> ParseDuration(const std::string& text);

// Checks HOST:PORT ("[::1]:9000" for IPv6, port 0 ... 65535); empty string when fine, else why.
std::string CheckListenAddress(const std::string& address);

// True when HOST:PORT names a loopback host: 127.x.x.x, [::1] or localhost.
bool IsLoopbackAddress(const std::string& address);

// "prismdrop-server.secret" beside the SQLite file of `storage`, or in `data_dir` for PostgreSQL.
std::string DefaultSecretFile(const std::string& storage, const std::string& data_dir);

}  // namespace prismdrop::server
