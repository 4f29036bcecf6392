// Settings: precedence of file, environment and flags, and the refusal of malformed values.
#include "server/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace prismdrop::server {
namespace {

// Runs the settings loader on made-up arguments, environments and temporary config files and
// checks the resulting config or error text. The fake environment is a plain map handed over as a
// lookup function, so the variables of the real process do not affect the results. Tests that need
// a config file write one to the temporary folder, pass its path by flag or variable, and remove
// it at the end. Error checks look for a piece of the message, mostly the name of the source at
// fault, so the rest of the wording may change.
struct FakeEnv {
  std::map<std::string, std::string> vars;
  EnvLookup Lookup() const {
    // The lookup holds a pointer to this object, not a copy of the map. The FakeEnv must therefore
    // outlive it, and variables set later are seen by it too.
    return [this](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
};

// Returns the full path; the caller removes the file.
std::string WriteFile(const std::string& name, const std::string& text) {
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's files.
  auto path = std::filesystem::temp_directory_path() /
              ("prismdrop_config_" + std::to_string(::getpid()) + "_" + name);
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // path is handed to the loader.
  std::ofstream(path) << text;
  return path.string();
}

// The storage path is the one value here built from the data folder argument; the others come from
// the ServerConfig initialisers.
TEST(ServerConfig, DefaultsWhenNothingIsGiven) {
  FakeEnv env;
  ConfigOutcome outcome = LoadServerConfig({}, env.Lookup(), "/data");
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.config.listen, "127.0.0.1:9000");
  EXPECT_EQ(outcome.config.storage, "sqlite:/data/prismdrop-server.sqlite");
  EXPECT_EQ(outcome.config.token_lifetime, std::chrono::seconds(30 * 86400));
  EXPECT_EQ(outcome.config.ranking_size, 5);
  EXPECT_EQ(outcome.config.log_level, LogLevel::kInfo);
  EXPECT_EQ(outcome.config.time_zone, "local");
}

// Each setting is given by a different set of sources, so every step of the order shows:
// ranking-size is 7 in the file and 9 in the environment, and log-level is debug, then warn, then
// error on the command line.
TEST(ServerConfig, FlagsBeatEnvironmentWhichBeatsTheFile) {
  const std::string file = WriteFile("precedence.conf",
                                     "# comment\n"
                                     "listen = 0.0.0.0:7000\n"
                                     "ranking-size = 7   # trailing comment\n"
                                     "log-level = debug\n"
                                     "time-zone = Europe/Berlin\n");
  FakeEnv env;
  env.vars["PRISMDROP_SERVER_CONFIG"] = file;
  env.vars["PRISMDROP_SERVER_RANKING_SIZE"] = "9";
  env.vars["PRISMDROP_SERVER_LOG_LEVEL"] = "warn";
  ConfigOutcome outcome =
      LoadServerConfig({"--log-level", "error", "--token-lifetime=12h"}, env.Lookup(), "/d");
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.config.listen, "0.0.0.0:7000");       // file only
  EXPECT_EQ(outcome.config.ranking_size, 9);              // environment over file
  EXPECT_EQ(outcome.config.log_level, LogLevel::kError);  // flag over environment
  EXPECT_EQ(outcome.config.time_zone, "Europe/Berlin");
  EXPECT_EQ(outcome.config.token_lifetime, std::chrono::hours(12));
  // The path came from the environment, so this also shows that the file in use is recorded
  // without a --config flag.
  EXPECT_EQ(outcome.config.config_file, file);
  std::filesystem::remove(file);
}

// Covers the separate places where a load can fail: reading the flags, checking a single value,
// and the final check that the TLS files come as a pair.
TEST(ServerConfig, RefusesMalformedValuesNamingTheSource) {
  struct Case {
    std::vector<std::string> args;
    // A piece of text that must appear somewhere in the error, usually the flag that was refused.
    std::string expected_in_error;
  };
  // Several values are well formed and fail only on their limits: "10s" is a valid duration below
  // the 60 s minimum for tokens, and "9h" is above the 2 h for keepalive. "::1:9000" splits at its
  // last colon and is refused for the missing brackets.
  const Case cases[] = {
      {{"--listen", "localhost"}, "--listen"},
      {{"--listen", "127.0.0.1:70000"}, "--listen"},
      {{"--listen", "::1:9000"}, "brackets"},
      {{"--storage", "mysql://x"}, "--storage"},
      {{"--storage", "sqlite:"}, "--storage"},
      {{"--ranking-size", "0"}, "--ranking-size"},
      {{"--ranking-size", "5x"}, "--ranking-size"},
      {{"--token-lifetime", "-5"}, "--token-lifetime"},
      {{"--token-lifetime", "10s"}, "--token-lifetime"},
      {{"--log-level", "loud"}, "--log-level"},
      {{"--color"}, "unknown option --color"},
      {{"--listen"}, "needs a value"},
      {{"stray"}, "unexpected argument"},
      {{"--tls-cert", "c.pem"}, "go together"},
      {{"--insecure=maybe"}, "--insecure"},
      {{"--max-connections", "3"}, "--max-connections"},
      {{"--idle-timeout", "1s"}, "--idle-timeout"},
      {{"--keepalive", "9h"}, "--keepalive"},
      {{"--sign-ins-per-minute", "-1"}, "--sign-ins-per-minute"},
      {{"--registrations-per-minute", "x"}, "--registrations-per-minute"},
      {{"--storage-connect-timeout", "0"}, "--storage-connect-timeout"},
      {{"--storage-statement-timeout", "2h"}, "--storage-statement-timeout"},
      {{"--metrics", "9100"}, "--metrics"},
  };
  FakeEnv env;
  // Each case loads from scratch with an empty environment, so the error can only come from its
  // own arguments.
  for (const Case& c : cases) {
    ConfigOutcome outcome = LoadServerConfig(c.args, env.Lookup(), "/d");
    EXPECT_NE(outcome.error.find(c.expected_in_error), std::string::npos)
        << c.args[0] << " gave: " << outcome.error;
  }
}

// Covers the settings for TLS, the secret file, connection limits, timeouts and metrics, first at
// their defaults and then all given at once.
TEST(ServerConfig, ExposureSettings) {
  FakeEnv env;
  ConfigOutcome defaults =
      LoadServerConfig({"--storage", "sqlite:/db/game.sqlite"}, env.Lookup(), "/d");
  ASSERT_EQ(defaults.error, "");
  EXPECT_FALSE(defaults.config.insecure);
  EXPECT_EQ(defaults.config.secret_file, "/db/prismdrop-server.secret") << "beside the database";
  EXPECT_EQ(defaults.config.metrics, "") << "no metrics page unless asked";
  // Storage that is not SQLite has no file to sit beside, so the secret goes to the data folder
  // "/d".
  EXPECT_EQ(LoadServerConfig({"--storage", "postgresql://db/game"}, env.Lookup(), "/d")
                .config.secret_file,
            "/d/prismdrop-server.secret");

  // Zero must be accepted here as "no limit", and come through from the environment while the
  // other settings arrive as flags.
  env.vars["PRISMDROP_SERVER_SIGN_INS_PER_MINUTE"] = "0";
  // --insecure stands directly before --listen on purpose: if it took a value, it would swallow
  // that flag. The PEM and secret paths need not exist, because loading the settings does not open
  // them.
  ConfigOutcome outcome = LoadServerConfig({"--insecure",
                                            "--listen",
                                            "0.0.0.0:9000",
                                            "--tls-cert",
                                            "c.pem",
                                            "--tls-key",
                                            "k.pem",
                                            "--secret-file",
                                            "/s/key",
                                            "--max-connections",
                                            "500",
                                            "--idle-timeout",
                                            "2m",
                                            "--keepalive",
                                            "30s",
                                            "--registrations-per-minute",
                                            "5",
                                            "--storage-connect-timeout",
                                            "3s",
                                            "--storage-statement-timeout",
                                            "20s",
                                            "--metrics",
                                            "127.0.0.1:9100"},
                                           env.Lookup(), "/d");
  ASSERT_EQ(outcome.error, "");
  const ServerConfig& config = outcome.config;
  EXPECT_TRUE(config.insecure);
  EXPECT_EQ(config.listen, "0.0.0.0:9000") << "a switch takes no value";
  EXPECT_EQ(config.tls_cert, "c.pem");
  EXPECT_EQ(config.tls_key, "k.pem");
  EXPECT_EQ(config.secret_file, "/s/key");
  EXPECT_EQ(config.max_connections, 500);
  EXPECT_EQ(config.idle_timeout, std::chrono::minutes(2));
  EXPECT_EQ(config.keepalive, std::chrono::seconds(30));
  EXPECT_EQ(config.sign_ins_per_minute, 0);
  EXPECT_EQ(config.registrations_per_minute, 5);
  EXPECT_EQ(config.storage_connect_timeout, std::chrono::seconds(3));
  EXPECT_EQ(config.storage_statement_timeout, std::chrono::seconds(20));
  EXPECT_EQ(config.metrics, "127.0.0.1:9100");

  EXPECT_TRUE(IsLoopbackAddress("127.0.0.1:9000"));
  EXPECT_TRUE(IsLoopbackAddress("[::1]:9000"));
  EXPECT_TRUE(IsLoopbackAddress("localhost:9000"));
  EXPECT_FALSE(IsLoopbackAddress("0.0.0.0:9000"));
  EXPECT_FALSE(IsLoopbackAddress("[::]:9000"));
  EXPECT_FALSE(IsLoopbackAddress("game.example:9000"));
}

TEST(ServerConfig, FileErrorsNameTheLine) {
  const std::string file = WriteFile("bad.conf", "listen = 127.0.0.1:1\nwhatever = 3\n");
  FakeEnv env;
  ConfigOutcome outcome = LoadServerConfig({"--config", file}, env.Lookup(), "/d");
  EXPECT_NE(outcome.error.find(file + ":2: unknown setting 'whatever'"), std::string::npos)
      << outcome.error;
  std::filesystem::remove(file);

  // A file that was named but cannot be opened is an error; the loader does not go on with the
  // defaults.
  outcome = LoadServerConfig({"--config", "/nonexistent/server.conf"}, env.Lookup(), "/d");
  EXPECT_NE(outcome.error.find("cannot read config file"), std::string::npos);

  // A bad value from the environment is reported under the variable's name, not the flag's, so the
  // user knows where to look.
  env.vars["PRISMDROP_SERVER_LISTEN"] = "nope";
  outcome = LoadServerConfig({}, env.Lookup(), "/d");
  EXPECT_NE(outcome.error.find("PRISMDROP_SERVER_LISTEN"), std::string::npos);
}

// The loader only raises the flag for --help; the text comes from a separate call, which needs no
// configuration.
TEST(ServerConfig, HelpListsEverySetting) {
  FakeEnv env;
  EXPECT_TRUE(LoadServerConfig({"--help"}, env.Lookup(), "/d").help);
  const std::string help = HelpText();
  for (const char* name :
       {"--listen", "--storage", "--token-lifetime", "--ranking-size", "--log-level", "--time-zone",
        "--config", "--help", "PRISMDROP_SERVER_STORAGE"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

// Refusals come from different checks: "0" is not positive, "d" has no digits left once the unit
// is removed, "1.5h" holds a character that is no digit, and the last has 11 digits where 9 are
// allowed.
TEST(ServerConfig, DurationsAndDataFolder) {
  EXPECT_EQ(ParseDuration("30d"), std::chrono::seconds(30 * 86400));
  EXPECT_EQ(ParseDuration("90m"), std::chrono::seconds(5400));
  EXPECT_EQ(ParseDuration("3600"), std::chrono::seconds(3600));
  EXPECT_EQ(ParseDuration("0"), std::nullopt);
  EXPECT_EQ(ParseDuration("d"), std::nullopt);
  EXPECT_EQ(ParseDuration("1.5h"), std::nullopt);
  EXPECT_EQ(ParseDuration("99999999999d"), std::nullopt);

  // Variables are added one at a time to walk through the fallbacks from last to first: none set,
  // then HOME, then XDG_DATA_HOME, which wins although HOME is still there.
  FakeEnv env;
  EXPECT_EQ(DefaultDataDir(env.Lookup()), ".");
  env.vars["HOME"] = "/home/p";
  EXPECT_EQ(DefaultDataDir(env.Lookup()), "/home/p/.local/share/prismdrop");
  env.vars["XDG_DATA_HOME"] = "/xdg";
  EXPECT_EQ(DefaultDataDir(env.Lookup()), "/xdg/prismdrop");
}

}  // namespace
}  // namespace prismdrop::server
