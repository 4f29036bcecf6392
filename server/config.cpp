// Reads the server settings from defaults, a config file, the environment and the command line.
#include "server/config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace prismdrop::server {

namespace {

// One setting: its flag (without "--"), environment variable, value hint, help and how to apply
// a value (returns an empty string when the value is fine, else what is wrong with it).
struct Option {
  // The same name serves as the command-line flag and as the key in the config file, since both go
  // through FindOption.
  const char* name;
  const char* env;
  const char* hint;
  const char* help;
  // Only shown by HelpText. The real defaults are the ServerConfig initialisers and what
  // LoadServerConfig fills in, so a changed default has to be changed here as well.
  const char* default_text;
  // The functions in the table write to the config only after the value has passed their checks,
  // so a refused value leaves the earlier one in place.
  std::string (*apply)(ServerConfig& config, const std::string& value);
  bool is_switch = false;  // given alone on the command line ("--insecure") it means "true"
};

// Stores the address as text once its form is right; the host is not looked up here.
// CheckListenAddress supplies the reason for a refusal, and the caller puts the source in front of
// it.
std::string ApplyListen(ServerConfig& config, const std::string& value) {
  std::string why = CheckListenAddress(value);
  if (why.empty()) config.listen = value;
  return why;
}

std::string ApplyStorage(ServerConfig& config, const std::string& value) {
  // rfind with position 0 tests for a prefix. The size check asks for at least one character after
  // the 7 of "sqlite:", so a bare "sqlite:" is refused.
  const bool sqlite = value.rfind("sqlite:", 0) == 0 && value.size() > 7;
  const bool postgres = value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0;
  if (!sqlite && !postgres) return "expected sqlite:PATH or postgresql://...";
  config.storage = value;
  return {};
}

// Both limits are inclusive: "60" and "1m" pass, "59s" does not, and "366d" is the longest
// lifetime accepted.
std::string ApplyTokenLifetime(ServerConfig& config, const std::string& value) {
  auto lifetime = ParseDuration(value);
  // A token must outlive one play session and must not outlive a year.
  if (!lifetime || *lifetime < std::chrono::seconds(60) ||
      *lifetime > std::chrono::seconds(366LL * 24 * 3600)) {
    return "expected a duration from 60s to 366d such as 30d, 12h, 90m or 3600";
  }
  config.token_lifetime = *lifetime;
  return {};
}

std::string ApplyRankingSize(ServerConfig& config, const std::string& value) {
  char* end = nullptr;
  const long size = std::strtol(value.c_str(), &end, 10);
  // strtol leaves `end` at the first character it could not use, so "5x" stops at 'x' and is
  // refused. An empty text also ends at '\0' and needs its own check. A number too large for long
  // comes back as the largest long and fails the upper limit.
  if (value.empty() || *end != '\0' || size < 1 || size > 100) {
    return "expected a whole number from 1 to 100";
  }
  config.ranking_size = static_cast<int>(size);
  return {};
}

std::string ApplyLogLevel(ServerConfig& config, const std::string& value) {
  auto level = ParseLogLevel(value);
  if (!level) return "expected error, warn, info or debug";
  config.log_level = *level;
  return {};
}

// Only an empty value is refused here; whether the zone exists is not checked at this point.
std::string ApplyTimeZone(ServerConfig& config, const std::string& value) {
  if (value.empty()) return "expected local, UTC, an offset such as +05:30 or a zone name";
  config.time_zone = value;
  return {};
}

// Reads a whole decimal number within [low, high], both inclusive, and gives nullopt for empty
// text, trailing characters or a number out of range. Callers here pass limits of at most 1000000,
// which is what makes their casts from long to int lossless.
std::optional<long> ParseWhole(const std::string& value, long low, long high) {
  char* end = nullptr;
  const long number = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || number < low || number > high) return std::nullopt;
  return number;
}

// Shared by the certificate and key settings. It records the path without opening the file; that
// both are given or neither is checked in LoadServerConfig, once all sources have been read.
std::string ApplyPemFile(std::string& field, const std::string& value) {
  if (value.empty()) return "expected a PEM file path";
  field = value;
  return {};
}

std::string ApplyTlsCert(ServerConfig& config, const std::string& value) {
  return ApplyPemFile(config.tls_cert, value);
}

std::string ApplyTlsKey(ServerConfig& config, const std::string& value) {
  return ApplyPemFile(config.tls_key, value);
}

// The false forms let a later source undo an earlier one: "insecure = true" in the file is
// switched off by --insecure=false. The words must match exactly, in lower case.
std::string ApplyInsecure(ServerConfig& config, const std::string& value) {
  if (value == "true" || value == "1" || value == "yes") {
    config.insecure = true;
  } else if (value == "false" || value == "0" || value == "no") {
    config.insecure = false;
  } else {
    return "expected true or false";
  }
  return {};
}

// A path set here keeps LoadServerConfig from deriving one from the storage setting, which it does
// only while the field is empty.
std::string ApplySecretFile(ServerConfig& config, const std::string& value) {
  if (value.empty()) return "expected a file path";
  config.secret_file = value;
  return {};
}

std::string ApplyMaxConnections(ServerConfig& config, const std::string& value) {
  const auto number = ParseWhole(value, 16, 1000000);
  if (!number) return "expected a whole number from 16 to 1000000";
  config.max_connections = static_cast<int>(*number);
  return {};
}

// A duration within [low, high] seconds into `field`.
std::string ApplyBoundedDuration(std::chrono::seconds& field, const std::string& value,
                                 std::chrono::seconds low, std::chrono::seconds high,
                                 const char* range) {
  // ParseDuration has already refused zero and malformed text, so only the limits are left to
  // check. `range` is those limits written out for the message and must be kept in step with `low`
  // and `high` by hand.
  const auto duration = ParseDuration(value);
  if (!duration || *duration < low || *duration > high) {
    return std::string("expected a duration from ") + range + " such as 30s, 10m or 60";
  }
  field = *duration;
  return {};
}

// The limits are inclusive, so "10s" and "24h" both pass. The hours convert to seconds without
// loss.
std::string ApplyIdleTimeout(ServerConfig& config, const std::string& value) {
  return ApplyBoundedDuration(config.idle_timeout, value, std::chrono::seconds(10),
                              std::chrono::hours(24), "10s to 24h");
}

std::string ApplyKeepalive(ServerConfig& config, const std::string& value) {
  return ApplyBoundedDuration(config.keepalive, value, std::chrono::seconds(10),
                              std::chrono::hours(2), "10s to 2h");
}

// Zero is a valid value meaning no limit, so the lower bound is 0 and a negative number is refused
// rather than read as unlimited.
std::string ApplyPerMinute(int& field, const std::string& value) {
  const auto number = ParseWhole(value, 0, 1000000);
  if (!number) return "expected a whole number from 0 (no limit) to 1000000";
  field = static_cast<int>(*number);
  return {};
}

std::string ApplySignInsPerMinute(ServerConfig& config, const std::string& value) {
  return ApplyPerMinute(config.sign_ins_per_minute, value);
}

std::string ApplyRegistrationsPerMinute(ServerConfig& config, const std::string& value) {
  return ApplyPerMinute(config.registrations_per_minute, value);
}

// ParseDuration refuses "0", so the wait cannot be switched off or made endless through this
// setting; the shortest is one second.
std::string ApplyConnectTimeout(ServerConfig& config, const std::string& value) {
  return ApplyBoundedDuration(config.storage_connect_timeout, value, std::chrono::seconds(1),
                              std::chrono::minutes(10), "1s to 10m");
}

std::string ApplyStatementTimeout(ServerConfig& config, const std::string& value) {
  return ApplyBoundedDuration(config.storage_statement_timeout, value, std::chrono::seconds(1),
                              std::chrono::hours(1), "1s to 1h");
}

// Takes the same HOST:PORT form as `listen`, so a bare port such as "9100" is refused for lack of
// a colon. An empty value is refused too; the page stays off only when no source names an address.
std::string ApplyMetrics(ServerConfig& config, const std::string& value) {
  std::string why = CheckListenAddress(value);
  if (why.empty()) config.metrics = value;
  return why;
}

// Replaces the folder that the ServerConfig initialiser took from DefaultLevelsFolder. The folder
// is not opened here.
std::string ApplyLevels(ServerConfig& config, const std::string& value) {
  if (value.empty()) return "expected the folder of the game's level files";
  config.levels = value;
  return {};
}

std::string ApplyShopCatalogue(ServerConfig& config, const std::string& value) {
  if (value.empty()) return "expected a catalogue file";
  config.shop_catalogue = value;
  return {};
}

// Only records the path. The reading is done by LoadServerConfig, which also compares `apply` with
// this function's address to recognise the config option, so no other row of the table may use it.
std::string ApplyConfigFile(ServerConfig& config, const std::string& value) {
  if (value.empty()) return "expected a file path";
  config.config_file = value;
  return {};
}

// The one table behind flags, environment variables, file keys and the help text; a new setting
// needs a row here and a function to apply it. The order of rows is the order of the help text and
// also the order in which the environment is applied, which decides the variable reported when
// several are wrong. Names must be unique, because FindOption returns the first match.
const Option kOptions[] = {
    {"listen", "PRISMDROP_SERVER_LISTEN", "HOST:PORT",
     "address to listen on (port 0: any free port)", "127.0.0.1:9000", ApplyListen},
    {"storage", "PRISMDROP_SERVER_STORAGE", "URL", "sqlite:PATH or postgresql://USER@HOST/DB",
     "sqlite:<data folder>/prismdrop-server.sqlite", ApplyStorage},
    {"token-lifetime", "PRISMDROP_SERVER_TOKEN_LIFETIME", "DURATION",
     "how long a session token stays valid (30d, 12h, 90m, 45s or seconds)", "30d",
     ApplyTokenLifetime},
    {"ranking-size", "PRISMDROP_SERVER_RANKING_SIZE", "N", "rows in the ranking reply (1-100)", "5",
     ApplyRankingSize},
    {"log-level", "PRISMDROP_SERVER_LOG_LEVEL", "LEVEL",
     "error, warn, info (one line per call) or debug", "info", ApplyLogLevel},
    {"time-zone", "PRISMDROP_SERVER_TIME_ZONE", "ZONE",
     "zone of the calendar day for daily missions: local, UTC, +HH:MM or a name such as "
     "Europe/Berlin",
     "local", ApplyTimeZone},
    {"tls-cert", "PRISMDROP_SERVER_TLS_CERT", "FILE",
     "PEM certificate chain; with --tls-key the server speaks TLS only", "none", ApplyTlsCert},
    {"tls-key", "PRISMDROP_SERVER_TLS_KEY", "FILE", "PEM private key of --tls-cert", "none",
     ApplyTlsKey},
    {"insecure", "PRISMDROP_SERVER_INSECURE", "[true|false]",
     "allow plain text (no TLS) on an address that is not loopback", "false", ApplyInsecure, true},
    {"secret-file", "PRISMDROP_SERVER_SECRET_FILE", "FILE",
     "key of the stored platform id hashes, made on first start (owner-only); processes "
     "sharing a database need the same file",
     "prismdrop-server.secret beside the SQLite file, or in the data folder", ApplySecretFile},
    {"max-connections", "PRISMDROP_SERVER_MAX_CONNECTIONS", "N",
     "most client connections open at once (kept below the open-file limit)", "4096",
     ApplyMaxConnections},
    {"idle-timeout", "PRISMDROP_SERVER_IDLE_TIMEOUT", "DURATION",
     "a connection without calls for this long is closed", "10m", ApplyIdleTimeout},
    {"keepalive", "PRISMDROP_SERVER_KEEPALIVE", "DURATION",
     "ping an open connection this often; one that does not answer in 20 s is closed", "60s",
     ApplyKeepalive},
    {"sign-ins-per-minute", "PRISMDROP_SERVER_SIGN_INS_PER_MINUTE", "N",
     "Login calls per minute from one address (0: no limit)", "60", ApplySignInsPerMinute},
    {"registrations-per-minute", "PRISMDROP_SERVER_REGISTRATIONS_PER_MINUTE", "N",
     "Register calls per minute from one address (0: no limit)", "20", ApplyRegistrationsPerMinute},
    {"storage-connect-timeout", "PRISMDROP_SERVER_STORAGE_CONNECT_TIMEOUT", "DURATION",
     "PostgreSQL: longest wait for a new connection", "5s", ApplyConnectTimeout},
    {"storage-statement-timeout", "PRISMDROP_SERVER_STORAGE_STATEMENT_TIMEOUT", "DURATION",
     "PostgreSQL: longest run of one statement", "10s", ApplyStatementTimeout},
    {"metrics", "PRISMDROP_SERVER_METRICS", "HOST:PORT",
     "serve Prometheus metrics at http://HOST:PORT/metrics", "off", ApplyMetrics},
    {"levels", "PRISMDROP_SERVER_LEVELS", "DIR",
     "the game's level files (1.txt, 2.txt ...): which levels exist and their star scores",
     "the game's assets/Levels", ApplyLevels},
    {"shop-catalogue", "PRISMDROP_SERVER_SHOP_CATALOGUE", "FILE",
     "the shop's prices, in the format of the game's assets/shop_catalogue.json",
     "the game's own catalogue, built in", ApplyShopCatalogue},
    {"config", "PRISMDROP_SERVER_CONFIG", "FILE",
     "file of 'name = value' lines using the option names above", "none", ApplyConfigFile},
};

// The result points into the static table, so it stays valid for the life of the program and is
// not owned by the caller. The match is exact and case-sensitive; nullptr means no such setting.
const Option* FindOption(const std::string& name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Strips '\r' along with blanks, so a config file with Windows line ends reads the same. Text made
// up only of these characters gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A flag with its raw value, not yet checked. Reading and applying are kept apart because --config
// must be known before the file is read, while the other flags apply after the file and the
// environment.
struct FlagValue {
  const Option* option;
  std::string value;
};

// Splits the command line into option values; sets `error` on an unknown flag or missing value.
std::vector<FlagValue> ReadFlags(const std::vector<std::string>& args, bool& help,
                                 std::string& error) {
  std::vector<FlagValue> values;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      // Scanning goes on after --help, so a wrong argument beside it still sets `error`.
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      error = "unexpected argument '" + arg + "' (see --help)";
      return {};
    }
    std::string name = arg.substr(2);
    std::string value;
    bool has_value = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    const Option* option = FindOption(name);
    if (option == nullptr) {
      error = "unknown option --" + name + " (see --help)";
      return {};
    }
    // A switch never takes the next argument as its value; "--insecure --listen X" leaves --listen
    // to be read as a flag. Setting it to false needs the form --insecure=false.
    if (!has_value && option->is_switch) {
      values.push_back({option, "true"});
      continue;
    }
    if (!has_value) {
      if (i + 1 >= args.size()) {
        error = "option --" + name + " needs a value";
        return {};
      }
      // Takes the next argument whatever it looks like, so "--token-lifetime -5" reaches the
      // duration check and gets its message. Advancing `i` keeps the value from being read as a
      // flag itself.
      value = args[++i];
    }
    values.push_back({option, value});
  }
  return values;
}

// Applies the lines in order, so a name given twice ends with its last value. It stops at the
// first bad line with the earlier lines already applied, which is why the config must not be used
// after an error.
std::string ApplyFile(ServerConfig& config, const std::string& path) {
  std::ifstream file(path);
  if (!file) return "cannot read config file " + path;
  std::string line;
  // Blank and comment lines count too, so the number in a message matches the one an editor shows.
  for (int number = 1; std::getline(file, line); ++number) {
    // The cut is made at the first '#' wherever it stands, so a value in the file cannot contain
    // that character.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::string where = path + ":" + std::to_string(number);
    const auto eq = line.find('=');
    if (eq == std::string::npos) return where + ": expected 'name = value'";
    const std::string name = Trim(line.substr(0, eq));
    const Option* option = FindOption(name);
    // A config file cannot name another one; "config" is refused here just like an unknown name.
    if (option == nullptr || option->apply == ApplyConfigFile) {
      return where + ": unknown setting '" + name + "'";
    }
    if (std::string why = option->apply(config, Trim(line.substr(eq + 1))); !why.empty()) {
      return where + ": " + name + ": " + why;
    }
  }
  return {};
}

}  // namespace

namespace {
// A static inside a function is made on first use, so the setting is ready even for a ServerConfig
// built during static initialisation. Returning a reference lets the getter and the setter share
// the one string.
std::string& DefaultLevelsSetting() {
  static std::string folder = PRISMDROP_SERVER_DEFAULT_LEVELS;
  return folder;
}
}  // namespace

std::string DefaultLevelsFolder() {
  return DefaultLevelsSetting();
}

// Affects only configurations made afterwards: ServerConfig takes its folder when it is
// constructed.
void SetDefaultLevelsFolder(const std::string& folder) {
  DefaultLevelsSetting() = folder;
}

// A variable that is set but empty gives an empty string, not nullopt; callers that treat the two
// alike check for it themselves.
std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Reads an optional unit letter at the end and a whole number before it: "90m" becomes 90 * 60 =
// 5400 seconds, and "3600" without a letter counts seconds.
std::optional<std::chrono::seconds> ParseDuration(const std::string& text) {
  if (text.empty()) return std::nullopt;
  long long unit = 1;
  std::string digits = text;
  switch (text.back()) {
    case 'd':
      unit = 24 * 3600;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'm':
      unit = 60;
      break;
    case 's':
      unit = 1;
      break;
    default:
      // Zero marks that the last character is no unit letter. It then stays in `digits`, where the
      // check below accepts it only if it is a digit.
      unit = 0;
  }
  if (unit != 0) {
    digits.pop_back();
  } else {
    unit = 1;
  }
  // Nine digits at most keep stoll from throwing and the product in range: 999999999 days is about
  // 8.6e13 seconds, well within a long long. A lone unit such as "d" leaves nothing here and is
  // refused.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const long long count = std::stoll(digits);
  if (count <= 0) return std::nullopt;
  return std::chrono::seconds(count * unit);
}

std::string CheckListenAddress(const std::string& address) {
  // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:9000"
  // splits into "[::1]" and "9000".
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return "expected HOST:PORT";
  std::string host = address.substr(0, colon);
  const std::string port = address.substr(colon + 1);
  if (host.front() == '[') {
    // The shortest bracketed host has one character inside, so "[]" is refused. What stands
    // between the brackets is not checked further.
    if (host.size() < 3 || host.back() != ']') return "expected [IPv6]:PORT";
  } else if (host.find(':') != std::string::npos) {
    // Without brackets the split is ambiguous: "::1:9000" would give the host "::1", but could as
    // well be an address with no port.
    return "an IPv6 host goes in brackets: [::1]:9000";
  }
  // At most five digits reach stoi below, so it cannot overflow; 99999 fits in an int and is then
  // refused by the range check.
  if (port.empty() || port.size() > 5) return "expected a port from 0 to 65535";
  for (char c : port) {
    if (c < '0' || c > '9') return "expected a port from 0 to 65535";
  }
  if (std::stoi(port) > 65535) return "expected a port from 0 to 65535";
  return {};
}

// Compares the host as written and looks up no names. The brackets stay on after the port is cut
// off, hence "[::1]" in the comparison.
bool IsLoopbackAddress(const std::string& address) {
  const std::string host = address.substr(0, address.rfind(':'));
  return host.rfind("127.", 0) == 0 || host == "[::1]" || host == "localhost";
}

std::string DefaultSecretFile(const std::string& storage, const std::string& data_dir) {
  constexpr const char* kName = "prismdrop-server.secret";
  if (storage.rfind("sqlite:", 0) == 0) {
    // Skips the 7 characters of "sqlite:". From "sqlite:/db/game.sqlite" the result is
    // "/db/prismdrop-server.secret"; a bare file name has an empty parent, which gives a path
    // relative to the working directory.
    const std::filesystem::path file(storage.substr(7));
    return (file.parent_path() / kName).string();
  }
  return data_dir + "/" + kName;
}

// A variable that is empty counts as unset, so an empty XDG_DATA_HOME falls through to HOME
// instead of giving a path at the root.
std::string DefaultDataDir(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) return *xdg + "/prismdrop";
  if (auto home = env("HOME"); home && !home->empty()) return *home + "/.local/share/prismdrop";
  return ".";
}

ConfigOutcome LoadServerConfig(const std::vector<std::string>& args, const EnvLookup& env,
                               const std::string& default_data_dir) {
  ConfigOutcome outcome;
  ServerConfig& config = outcome.config;
  // Set before any source is applied, because the default depends on the data folder and cannot be
  // an initialiser in ServerConfig.
  config.storage = "sqlite:" + default_data_dir + "/prismdrop-server.sqlite";

  std::vector<FlagValue> flags = ReadFlags(args, outcome.help, outcome.error);
  // Help or a malformed command line ends the load before the file and environment are touched, so
  // --help works even with a broken config file.
  if (!outcome.error.empty() || outcome.help) return outcome;

  // The file comes first so that the environment and the command line override it.
  std::string file;
  if (auto from_env = env("PRISMDROP_SERVER_CONFIG")) file = *from_env;
  for (const FlagValue& flag : flags) {
    // A path on the command line replaces the one from the environment, and the last --config
    // wins. Only one file is read.
    if (flag.option->apply == ApplyConfigFile) file = flag.value;
  }
  if (!file.empty()) {
    config.config_file = file;
    outcome.error = ApplyFile(config, file);
    if (!outcome.error.empty()) return outcome;
  }
  for (const Option& option : kOptions) {
    // Already handled above. Applying it here would turn an empty PRISMDROP_SERVER_CONFIG, which
    // so far means no file, into an error.
    if (option.apply == ApplyConfigFile) continue;
    // A variable that is present but empty is still applied, so an empty PRISMDROP_SERVER_LISTEN
    // is reported as an error instead of falling back to the default.
    if (auto value = env(option.env)) {
      if (std::string why = option.apply(config, *value); !why.empty()) {
        outcome.error = std::string(option.env) + ": " + why;
        return outcome;
      }
    }
  }
  // Applied last and in order, so flags override the other sources and a repeated flag ends with
  // its last value. --config passes through here as well, which is where an empty path given to it
  // is refused.
  for (const FlagValue& flag : flags) {
    if (std::string why = flag.option->apply(config, flag.value); !why.empty()) {
      outcome.error = "--" + std::string(flag.option->name) + ": " + why;
      return outcome;
    }
  }
  // Checked only now because the two may come from different sources, such as the certificate from
  // the file and the key from the environment.
  if (config.tls_cert.empty() != config.tls_key.empty()) {
    outcome.error = "--tls-cert and --tls-key go together";
    return outcome;
  }
  // Has to follow all sources, since the place depends on the final storage setting.
  if (config.secret_file.empty()) {
    config.secret_file = DefaultSecretFile(config.storage, default_data_dir);
  }
  return outcome;
}

// Built from the option table, so a new row appears here by itself. Only --help is written by
// hand, as it has no row.
std::string HelpText() {
  std::ostringstream text;
  text << "Usage: prismdrop-server [options]\n\n"
          "The Prism Drop game server. Settings come from the built-in defaults, then the config\n"
          "file, then the environment, then these options (later ones win).\n\nOptions:\n";
  for (const Option& option : kOptions) {
    text << "  --" << option.name << ' ' << option.hint << "\n      " << option.help
         << "\n      environment " << option.env << ", default " << option.default_text << '\n';
  }
  text << "  --help\n      show this text\n";
  return text.str();
}

}  // namespace prismdrop::server
