// Reading the endpoint and deadline from the command line and the environment.
#include "net/server_settings.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace prismdrop {

namespace {

// Checks the settings reader through its public functions, without touching the real environment.
// An Input holds the arguments and variables of one imagined start of the program, and Read turns
// it into an argv and a lookup function for ReadServerSettings. The tests compare the resulting
// fields or expect std::invalid_argument. The TLS test is the one that also needs a file on disk.
struct Input {
  std::vector<const char*> args;  // after the program name
  std::map<std::string, std::string> env;
};

// The program name goes in first because the reader skips argv[0]; without it the first argument
// under test would be ignored.
ServerSettings Read(const Input& input) {
  std::vector<const char*> argv = {"prismdrop"};
  argv.insert(argv.end(), input.args.begin(), input.args.end());
  // Capturing by reference is enough, as the lookup is used only during the call below. A missing
  // key gives nullopt while an empty value is passed on, which keeps "unset" and "empty" distinct
  // for the tests.
  const EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
    const auto it = input.env.find(name);
    if (it == input.env.end()) return std::nullopt;
    return it->second;
  };
  return ReadServerSettings(static_cast<int>(argv.size()), argv.data(), env);
}

// Checks endpointGiven along with the endpoint, because the default address alone cannot show
// whether somebody asked for it.
TEST(ServerSettings, EndpointComesFromTheCommandLineThenTheEnvironmentThenTheDefault) {
  struct Case {
    const char* name;
    Input input;
    std::string endpoint;
    bool given;
  };
  // "last option wins" mixes the two spellings on purpose: "--server a:1" is read first, then
  // "--server=b:2" replaces it.
  const Case cases[] = {
      {"nothing given", {{}, {}}, "127.0.0.1:9000", false},
      {"other options only", {{"--offscreen", "--frames", "3"}, {}}, "127.0.0.1:9000", false},
      {"option with value", {{"--server", "game.example:7000"}, {}}, "game.example:7000", true},
      {"option with =", {{"--server=10.0.0.2:9100"}, {}}, "10.0.0.2:9100", true},
      {"environment", {{}, {{"PRISMDROP_SERVER", "envhost:9200"}}}, "envhost:9200", true},
      {"empty environment", {{}, {{"PRISMDROP_SERVER", ""}}}, "127.0.0.1:9000", false},
      {"command line beats environment",
       {{"--server", "cli:1"}, {{"PRISMDROP_SERVER", "env:2"}}},
       "cli:1",
       true},
      {"last option wins", {{"--server", "a:1", "--server=b:2"}, {}}, "b:2", true},
      {"bracketed IPv6", {{"--server", "[::1]:9000"}, {}}, "[::1]:9000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ServerSettings settings = Read(c.input);
    EXPECT_EQ(settings.endpoint, c.endpoint);
    EXPECT_EQ(settings.endpointGiven, c.given);
  }
}

// Besides the exception type, the text must name where the bad value came from, so that the user
// knows which setting to correct.
TEST(ServerSettings, MalformedEndpointsAreRefusedWithTheirSource) {
  struct Case {
    Input input;
    const char* mentions;
  };
  // The rows cover a missing value, no colon, an empty host, an empty port, ports just outside 1
  // ... 65535, a non-digit in the port, an unbracketed IPv6 address and a bad variable.
  const Case cases[] = {
      {{{"--server"}, {}}, "--server: missing value"},
      {{{"--server", "justahost"}, {}}, "--server"},
      {{{"--server", ":9000"}, {}}, "--server"},
      {{{"--server", "host:"}, {}}, "--server"},
      {{{"--server", "host:0"}, {}}, "--server"},
      {{{"--server", "host:65536"}, {}}, "--server"},
      {{{"--server", "host:90a"}, {}}, "--server"},
      {{{"--server", "::1:9000"}, {}}, "--server"},
      {{{}, {{"PRISMDROP_SERVER", "nohost"}}}, "PRISMDROP_SERVER"},
  };
  for (const Case& c : cases) {
    try {
      Read(c.input);
      // Reached only when Read returns normally, which means the malformed input was accepted.
      ADD_FAILURE() << "accepted, expected an error mentioning " << c.mentions;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
    }
  }
}

TEST(ServerSettings, DeadlineIsWholeSecondsWithZeroForNoLimit) {
  // The field is in milliseconds; chrono converts before comparing, so 10 seconds equals 10000 ms.
  EXPECT_EQ(Read({{}, {}}).deadline, std::chrono::seconds(10));
  EXPECT_EQ(Read({{"--server-deadline", "90"}, {}}).deadline, std::chrono::seconds(90));
  EXPECT_EQ(Read({{"--server-deadline=0"}, {}}).deadline, std::chrono::seconds(0));
  EXPECT_EQ(Read({{}, {{"PRISMDROP_SERVER_DEADLINE", "5"}}}).deadline, std::chrono::seconds(5));
  // The first three fail the digit check, "86401" is one second over the limit, and the
  // eleven-digit number is refused by its length before conversion. A std::out_of_range from
  // std::stol would not satisfy the expectation below.
  for (const char* bad : {"-1", "1.5", "ten", "86401", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Read({{"--server-deadline", bad}, {}}), std::invalid_argument);
  }
}

// Calls the overload without argv directly: nullopt falls back to the environment, a given value
// beats it, and a malformed one throws.
TEST(ServerSettings, OptionValuesTakenByAnotherParserFollowTheSameRules) {
  const EnvLookup env = [](const std::string& name) -> std::optional<std::string> {
    if (name == "PRISMDROP_SERVER") return "envhost:9200";
    return std::nullopt;
  };
  EXPECT_EQ(ReadServerSettings(std::nullopt, std::nullopt, env).endpoint, "envhost:9200");
  EXPECT_EQ(ReadServerSettings(std::string("cli:1"), std::string("7"), env).endpoint, "cli:1");
  EXPECT_EQ(ReadServerSettings(std::nullopt, std::string("7"), env).deadline,
            std::chrono::seconds(7));
  EXPECT_THROW(ReadServerSettings(std::string("nohost"), std::nullopt, env), std::invalid_argument);
}

TEST(ServerSettings, TlsFromAFlagAVariableOrACaFile) {
  // The process id in the name keeps test processes running at the same time from sharing, or
  // deleting, one another's file.
  const std::string ca = std::filesystem::temp_directory_path() /
                         ("prismdrop-ca-" + std::to_string(::getpid()) + ".pem");
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before anything reads it. The body need not be a real certificate, since the
  // reader looks only for the BEGIN line.
  std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  EXPECT_FALSE(Read({{}, {}}).tls) << "plain text unless asked";
  EXPECT_TRUE(Read({{"--server-tls"}, {}}).tls);
  EXPECT_TRUE(Read({{}, {{"PRISMDROP_SERVER_TLS", "1"}}}).tls);
  EXPECT_FALSE(Read({{}, {{"PRISMDROP_SERVER_TLS", "0"}}}).tls);
  EXPECT_EQ(Read({{"--server-tls"}, {}}).caPem, "") << "the system's roots";
  // Neither input asks for TLS itself, so a true tls shows that naming a CA file is enough. The
  // first holds a pointer into ca, which must stay alive and unchanged through the loop.
  for (const Input& withCa :
       {Input{{"--server-ca", ca.c_str()}, {}}, Input{{}, {{"PRISMDROP_SERVER_CA", ca}}}}) {
    const ServerSettings settings = Read(withCa);
    EXPECT_TRUE(settings.tls);
    EXPECT_NE(settings.caPem.find("BEGIN CERTIFICATE"), std::string::npos);
  }
  // A file that cannot be opened must stop the start-up instead of leaving caPem empty, which
  // would mean trusting the system's roots.
  EXPECT_THROW(Read({{"--server-ca", "/nonexistent/ca.pem"}, {}}), std::invalid_argument);
  EXPECT_THROW(Read({{}, {{"PRISMDROP_SERVER_TLS", "yes please"}}}), std::invalid_argument);
  std::filesystem::remove(ca);
}

}  // namespace

}  // namespace prismdrop
