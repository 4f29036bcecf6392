// The Debian packages, unpacked into a temporary root with `dpkg -x` and run from there as a
// player and an operator would: the game from another folder with a fresh data folder, the
// server as its systemd unit starts it; and the server image's recipe against the server package.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "server/testing/server_harness.h"
#include "server/testing/server_process.h"
#include "server/testing/test_certificates.h"
#include "tests/install/program_run.h"

namespace prismdrop::install_testing {
namespace {

namespace fs = std::filesystem;
using server::testing::ServerProcess;
using server::testing::TempDir;

const fs::path kPackageDir = PRISMDROP_PACKAGE_DIR;
const fs::path kSourceDir = PRISMDROP_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The package file CPack makes for `name` (name_version_architecture.deb).
fs::path PackageFile(const std::string& name) {
  const std::string pattern = name + "_" PRISMDROP_VERSION "_*.deb";
  for (const auto& entry : fs::directory_iterator(kPackageDir)) {
    if (fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0) return entry.path();
  }
  ADD_FAILURE() << "no " << pattern << " in " << kPackageDir << " (make package builds it)";
  return {};
}

std::string ControlField(const std::string& package, const std::string& field) {
  const ProgramRun run = RunTool({"dpkg-deb", "--field", PackageFile(package).string(), field});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return run.output;
}

// Every regular file below `root`, relative to it, with its size: a picture of a folder to
// compare before and after a run.
std::map<std::string, uintmax_t> FilesBelow(const fs::path& root) {
  std::map<std::string, uintmax_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = entry.file_size();
  }
  return files;
}

// Lines "Key=Value" of a desktop entry or a systemd unit, keys repeated where the file repeats
// them.
std::multimap<std::string, std::string> KeyValueLines(const std::string& text) {
  std::multimap<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == '[' || eq == std::string::npos) continue;
    values.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return values;
}

std::string Value(const std::multimap<std::string, std::string>& values, const std::string& key) {
  const auto found = values.find(key);
  return found == values.end() ? "" : found->second;
}

// Both packages unpacked once into one root, as dpkg would lay them out (without running their
// maintainer scripts).
class InstalledPackages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempDir>();
    for (const char* package : {"prismdrop", "prismdrop-server"}) {
      const ProgramRun run = RunTool({"dpkg", "-x", PackageFile(package).string(), Root()});
      ASSERT_EQ(run.exitCode, 0) << run.output;
    }
  }
  static void TearDownTestSuite() { root_.reset(); }
  static std::string Root() { return root_->path(); }
  static fs::path Installed(const std::string& path) { return fs::path(Root()) / path; }

  // A user's environment without any of the game's settings: the game must find its data from
  // its own location and keep its files in the default data folder under `home`.
  static std::vector<std::string> UserEnvironment(const fs::path& home) {
    std::vector<std::string> environment = {"HOME=" + home.string(), "PATH=/usr/bin:/bin",
                                            "SDL_AUDIODRIVER=dummy"};
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(passed))
        environment.push_back(passed + ("=" + std::string(value)));
    }
    return environment;
  }

  static ProgramRun RunInstalledGame(const fs::path& home, const fs::path& workingDir,
                                     const std::vector<std::string>& flags) {
    std::vector<std::string> argv = {Installed("usr/bin/prismdrop").string()};
    argv.insert(argv.end(), flags.begin(), flags.end());
    return RunProgram(argv, UserEnvironment(home), workingDir);
  }

  static inline std::unique_ptr<TempDir> root_;
};

TEST_F(InstalledPackages, PutEveryFileWhereTheSystemLooksForIt) {
  const char* const paths[] = {
      "usr/bin/prismdrop",
      "usr/share/prismdrop/scenes/start.json",
      "usr/share/prismdrop/Levels/1.txt",
      "usr/share/applications/prismdrop.desktop",
      "usr/share/icons/hicolor/scalable/apps/prismdrop.svg",
      "usr/bin/prismdrop-server",
      "usr/bin/prismdrop-server-health",
      "usr/lib/systemd/system/prismdrop-server.service",
      "usr/share/prismdrop-server/prismdrop-server.conf",
  };
  for (const char* path : paths) EXPECT_TRUE(fs::is_regular_file(Installed(path))) << path;
  EXPECT_FALSE(fs::exists(Installed("usr/share/prismdrop/Levels/README.md")))
      << "notes for level authors are not game data";
}

TEST_F(InstalledPackages, DrawTheIconAtEveryHicolorSize) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::string png =
        ReadFile(Installed("usr/share/icons/hicolor/" + name + "/apps/prismdrop.png"));
    ASSERT_GE(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    // The IHDR chunk: width and height, big-endian, at bytes 16 and 20.
    const auto word = [&](size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), size) << name;
    EXPECT_EQ(word(20), size) << name;
  }
}

TEST_F(InstalledPackages, DescribeThemselvesWithTheProjectVersionAndRuntimeDependencies) {
  for (const char* package : {"prismdrop", "prismdrop-server"}) {
    EXPECT_EQ(ControlField(package, "Package"), std::string(package) + "\n");
    EXPECT_EQ(ControlField(package, "Version"), PRISMDROP_VERSION "\n") << package;
    const std::string depends = ControlField(package, "Depends");
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << package << ": " << depends;
  }
  const struct {
    const char* package;
    const char* dependency;
  } needed[] = {
      {"prismdrop", "libsdl2-2.0-0"},     {"prismdrop", "libsdl2-ttf-2.0-0"},
      {"prismdrop", "fonts-dejavu-core"}, {"prismdrop-server", "libgrpc++"},
      {"prismdrop-server", "libsqlite3"}, {"prismdrop-server", "adduser"},
  };
  for (const auto& n : needed) {
    EXPECT_NE(ControlField(n.package, "Depends").find(n.dependency), std::string::npos)
        << n.package << " needs " << n.dependency;
  }
  EXPECT_EQ(ControlField("prismdrop-server", "Depends").find("libsdl2"), std::string::npos)
      << "the server needs no graphics";
}

TEST_F(InstalledPackages, OfferTheGameInTheDesktopMenusAsAPuzzleGame) {
  const auto entry = KeyValueLines(ReadFile(Installed("usr/share/applications/prismdrop.desktop")));
  EXPECT_EQ(Value(entry, "Type"), "Application");
  EXPECT_EQ(Value(entry, "Exec"), "prismdrop");
  EXPECT_EQ(Value(entry, "Icon"), "prismdrop");
  const std::string categories = ";" + Value(entry, "Categories");
  EXPECT_NE(categories.find(";Game;"), std::string::npos) << categories;
  EXPECT_NE(categories.find(";LogicGame;"), std::string::npos) << categories;
}

TEST_F(InstalledPackages, GameRunsFromAnyFolderOnItsInstalledDataAndWritesOnlyItsDataFolder) {
  TempDir home, elsewhere, pictures;
  const auto installedBefore = FilesBelow(Root());
  const fs::path screenshot = fs::path(pictures.path()) / "start.png";
  const ProgramRun run =
      RunInstalledGame(home.path(), elsewhere.path(),
                       {"--offscreen", "--frames", "30", "--screenshot", screenshot.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("ANDROID LOGIN !!!"), std::string::npos)
      << "the start scene begins the sign-in:\n"
      << run.output;
  EXPECT_EQ(run.output.find("warning:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
  EXPECT_GT(fs::file_size(screenshot), 0u);

  EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing lands in the working folder";
  EXPECT_EQ(FilesBelow(Root()), installedBefore) << "the installed files stay as installed";
  const auto written = FilesBelow(home.path());
  const auto settings = std::find_if(written.begin(), written.end(), [](const auto& file) {
    return fs::path(file.first).filename() == "settings.json";
  });
  ASSERT_NE(settings, written.end()) << "the data folder is in the player's home";
  const fs::path dataDir = fs::path(settings->first).parent_path();
  for (const auto& [file, size] : written) {
    EXPECT_EQ(fs::path(file).parent_path(), dataDir) << file << " is outside the data folder";
  }
}

TEST_F(InstalledPackages, GameWithoutItsInstalledDataStopsAndNeverReadsTheSourceTree) {
  TempDir home, elsewhere;
  const fs::path data = Installed("usr/share/prismdrop");
  const fs::path aside = Installed("usr/share/prismdrop.aside");
  fs::rename(data, aside);
  const ProgramRun run = RunInstalledGame(home.path(), elsewhere.path(), {"--offscreen"});
  fs::rename(aside, data);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("no game data at " + data.string()), std::string::npos) << run.output;
  ASSERT_TRUE(fs::exists(kSourceDir / "assets" / "scenes" / "start.json"))
      << "the source tree is there to be read by mistake";
}

TEST_F(InstalledPackages, UnitRunsTheServerUnderItsOwnUserWithTheUsualHardening) {
  const auto unit =
      KeyValueLines(ReadFile(Installed("usr/lib/systemd/system/prismdrop-server.service")));
  EXPECT_EQ(Value(unit, "ExecStart"),
            "/usr/bin/prismdrop-server --config /etc/prismdrop-server/prismdrop-server.conf");
  const std::pair<const char*, const char*> expected[] = {
      {"User", "prismdrop-server"},
      {"StateDirectory", "prismdrop-server"},
      {"ConfigurationDirectory", "prismdrop-server"},
      {"NoNewPrivileges", "yes"},
      {"ProtectSystem", "strict"},
      {"ProtectHome", "yes"},
      {"PrivateTmp", "yes"},
      {"PrivateDevices", "yes"},
      {"CapabilityBoundingSet", ""},
      {"RestrictAddressFamilies", "AF_INET AF_INET6 AF_UNIX"},
      {"SystemCallFilter", "@system-service"},
      {"WantedBy", "multi-user.target"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_GE(unit.count(key), 1u) << key << " missing";
    EXPECT_EQ(Value(unit, key), value) << key;
  }
  // The example settings keep the database in the unit's state folder.
  const auto settings = ReadFile(Installed("usr/share/prismdrop-server/prismdrop-server.conf"));
  EXPECT_NE(settings.find("\nstorage = sqlite:/var/lib/prismdrop-server/"), std::string::npos);
}

TEST_F(InstalledPackages, MaintainerScriptsAreValidShell) {
  TempDir control;
  const ProgramRun unpacked =
      RunTool({"dpkg-deb", "--control", PackageFile("prismdrop-server").string(), control.path()});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
  for (const char* script : {"postinst", "prerm", "postrm"}) {
    const fs::path path = fs::path(control.path()) / script;
    ASSERT_TRUE(fs::exists(path)) << script;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << script;
    const ProgramRun check = RunTool({"sh", "-n", path.string()});
    EXPECT_EQ(check.exitCode, 0) << script << ": " << check.output;
  }
  EXPECT_NE(ReadFile(fs::path(control.path()) / "postinst").find("adduser --quiet --system"),
            std::string::npos);
}

// One call of the installed health probe and what it must answer.
struct ProbeCheck {
  std::vector<std::string> args;
  int exitCode;
  std::string says;
  std::vector<std::string> environment = {};  // added to the user's
};

void ExpectProbeAnswers(const fs::path& probe, const std::vector<ProbeCheck>& checks,
                        const std::vector<std::string>& userEnvironment, const fs::path& folder) {
  for (const ProbeCheck& check : checks) {
    std::vector<std::string> argv = {probe.string()};
    argv.insert(argv.end(), check.args.begin(), check.args.end());
    std::vector<std::string> environment = userEnvironment;
    environment.insert(environment.end(), check.environment.begin(), check.environment.end());
    const ProgramRun run = RunProgram(argv, environment, folder);
    std::string asked;
    for (const std::string& arg : check.args) asked += arg + " ";
    EXPECT_EQ(run.exitCode, check.exitCode) << asked << ": " << run.output;
    EXPECT_NE(run.output.find(check.says), std::string::npos) << asked << ": " << run.output;
  }
}

// The server as its unit starts it, on the example settings that postinst copies to /etc, with
// a temporary SQLite file and a free port; the installed health probe asks it.
TEST_F(InstalledPackages, ServerStartedAsItsUnitDoesAnswersTheInstalledHealthProbe) {
  TempDir state;
  const std::string database = state.path() + "/prismdrop-server.sqlite";
  ServerProcess server(
      Installed("usr/bin/prismdrop-server").string(),
      {"--config", Installed("usr/share/prismdrop-server/prismdrop-server.conf").string(),
       "--storage", "sqlite:" + database});
  const fs::path probe = Installed("usr/bin/prismdrop-server-health");
  ExpectProbeAnswers(
      probe,
      {
          {{server.endpoint()}, 0, "SERVING"},
          {{server.endpoint(), "--service", "GameServer.GamePlayServices"}, 0, "SERVING"},
          {{server.endpoint(), "--service", "NoSuchService"}, 1, "unknown service"},
          {{"not-an-address"}, 2, "expected HOST:PORT"},
      },
      UserEnvironment(state.path()), state.path());
  EXPECT_TRUE(fs::exists(database));

  const std::string endpoint = server.endpoint();
  server.Signal(SIGTERM);
  const int status = server.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Log();
  ExpectProbeAnswers(probe, {{{endpoint, "--timeout", "2"}, 1, endpoint}},
                     UserEnvironment(state.path()),
                     state.path());  // a stopped server is not healthy
}

// A server with a certificate of a CA of the test's own: the probe asks it over TLS, trusting
// that CA from the command line or the environment, and checks the certificate's name.
TEST_F(InstalledPackages, ServerWithACertificateAnswersTheProbeOverTls) {
  TempDir state;
  const server::testing::TestCertificates certificates;
  ServerProcess server(
      Installed("usr/bin/prismdrop-server").string(),
      {"--storage", "sqlite:" + state.path() + "/prismdrop-server.sqlite", "--tls-cert",
       certificates.cert_file(), "--tls-key", certificates.key_file()});
  const std::string ca = certificates.ca_file();
  ExpectProbeAnswers(
      Installed("usr/bin/prismdrop-server-health"),
      {
          {{server.endpoint(), "--ca", ca}, 0, "SERVING"},
          {{server.endpoint(), "--ca", ca, "--tls-name", "localhost"}, 0, "SERVING"},
          {{server.endpoint()}, 0, "SERVING", {"PRISMDROP_SERVER_HEALTH_CA=" + ca}},
          {{server.endpoint(), "--timeout", "2"}, 1, server.endpoint()},  // plain text
          {{server.endpoint(), "--ca", ca, "--tls-name", "other.example", "--timeout", "2"},
           1,
           server.endpoint()},
          {{server.endpoint(), "--tls", "--timeout", "2"}, 1, server.endpoint()},
          {{server.endpoint(), "--ca", state.path() + "/none.pem"}, 2, "cannot read the CA file"},
      },
      UserEnvironment(state.path()), state.path());
}

// --- The server's container image recipe -------------------------------------------------------

struct DockerInstruction {
  std::string keyword;  // upper case: FROM, RUN, COPY ...
  std::string arguments;
};

// The Dockerfile's instructions, continuation lines joined and comments dropped.
std::vector<DockerInstruction> ReadDockerfile(const fs::path& path) {
  std::vector<DockerInstruction> instructions;
  std::istringstream lines(ReadFile(path));
  std::string pending;
  for (std::string line; std::getline(lines, line);) {
    if (const auto first = line.find_first_not_of(" \t");
        first == std::string::npos || line[first] == '#')
      continue;
    const bool continues = !line.empty() && line.back() == '\\';
    pending += continues ? line.substr(0, line.size() - 1) + " " : line;
    if (continues) continue;
    const auto space = pending.find(' ');
    instructions.push_back(
        {pending.substr(0, space), space == std::string::npos ? "" : pending.substr(space + 1)});
    pending.clear();
  }
  return instructions;
}

// The instructions of the last stage, the image that runs.
std::vector<DockerInstruction> FinalStage(const std::vector<DockerInstruction>& all) {
  std::vector<DockerInstruction> stage;
  for (const auto& instruction : all) {
    if (instruction.keyword == "FROM") stage.clear();
    stage.push_back(instruction);
  }
  return stage;
}

// The arguments of every `keyword` instruction of `stage`, one line each.
std::string Find(const std::vector<DockerInstruction>& stage, const std::string& keyword) {
  std::string found;
  for (const auto& instruction : stage) {
    if (instruction.keyword == keyword)
      found += (found.empty() ? "" : "\n") + instruction.arguments;
  }
  return found;
}

// The characters after `marker` in `text` up to the next blank; "" when `marker` is absent.
std::string WordAfter(const std::string& text, const std::string& marker) {
  const auto at = text.find(marker);
  if (at == std::string::npos) return "";
  const auto start = at + marker.size();
  return text.substr(start, text.find_first_of(" \t\n", start) - start);
}

// The quoted strings of an exec-form instruction: ["a", "b"] gives a and b.
std::vector<std::string> ExecForm(const std::string& arguments) {
  std::vector<std::string> words;
  for (auto open = arguments.find('"'); open != std::string::npos;) {
    const auto close = arguments.find('"', open + 1);
    if (close == std::string::npos) break;
    words.push_back(arguments.substr(open + 1, close - open - 1));
    open = arguments.find('"', close + 1);
  }
  return words;
}

TEST_F(InstalledPackages, ServerImageRunsThePackagedServerAsANonRootUserWithAHealthCheck) {
  const auto all = ReadDockerfile(kSourceDir / "server" / "Dockerfile");
  ASSERT_FALSE(all.empty());
  for (const auto& instruction : all) {
    if (instruction.keyword != "FROM") continue;
    EXPECT_EQ(instruction.arguments.rfind("debian:", 0), 0u) << instruction.arguments;
  }
  const auto image = FinalStage(all);
  const std::string user = Find(image, "USER");
  EXPECT_FALSE(user.empty()) << "the server runs as a user of its own";
  EXPECT_NE(user, "root");
  EXPECT_NE(user.substr(0, user.find(':')), "0");

  // The port it listens on is the port it exposes and the one the health check asks.
  const std::string environment = Find(image, "ENV");
  const std::string port = WordAfter(environment, "PRISMDROP_SERVER_LISTEN=0.0.0.0:");
  ASSERT_FALSE(port.empty()) << "the server listens on every address:\n" << environment;
  EXPECT_EQ(Find(image, "EXPOSE"), port);
  const std::string health = Find(image, "HEALTHCHECK");
  EXPECT_NE(health.find(R"(CMD ["/usr/bin/prismdrop-server-health")"), std::string::npos) << health;
  EXPECT_NE(health.find("127.0.0.1:" + port), std::string::npos) << health;
  EXPECT_NE(Find(image, "ENTRYPOINT").find(R"(["/usr/bin/prismdrop-server")"), std::string::npos);

  // What it copies in is the server package the install rules make; the programs it runs are in
  // that package.
  const std::string copy = Find(image, "COPY");
  const fs::path copied = WordAfter(copy, "--from=build ");
  ASSERT_EQ(copied.parent_path().filename(), "packages") << copy;
  const fs::path package = PackageFile("prismdrop-server");
  EXPECT_EQ(fnmatch(copied.filename().c_str(), package.filename().c_str(), 0), 0)
      << copied << " does not name " << package.filename();
  for (const char* program : {"usr/bin/prismdrop-server", "usr/bin/prismdrop-server-health"}) {
    EXPECT_TRUE(fs::is_regular_file(Installed(program))) << program;
  }
}

// The image's own command and environment start the packaged server on every address (the port
// made free and the database temporary, since this machine is not the container).
TEST_F(InstalledPackages, ServerImageCommandAndEnvironmentStartThePackagedServer) {
  const auto image = FinalStage(ReadDockerfile(kSourceDir / "server" / "Dockerfile"));
  TempDir state;
  std::vector<std::string> environment = UserEnvironment(state.path());
  std::istringstream variables(Find(image, "ENV"));
  for (std::string variable; variables >> variable;) {
    if (variable.rfind("PRISMDROP_SERVER_LISTEN=", 0) == 0) {
      variable = variable.substr(0, variable.rfind(':')) + ":0";
    } else if (variable.rfind("PRISMDROP_SERVER_STORAGE=sqlite:", 0) == 0) {
      variable = "PRISMDROP_SERVER_STORAGE=sqlite:" + state.path() + "/prismdrop-server.sqlite";
    }
    environment.push_back(variable);
  }
  // ENTRYPOINT ["/usr/bin/prismdrop-server", "--config", "/etc/..."]: the programs and files
  // of the package, where this root has them (postinst copies the example settings to /etc).
  std::vector<std::string> argv;
  const std::string entrypoint = Find(image, "ENTRYPOINT");
  for (std::string arg : ExecForm(entrypoint)) {
    if (arg == "/etc/prismdrop-server/prismdrop-server.conf") {
      arg = "/usr/share/prismdrop-server/prismdrop-server.conf";
    }
    argv.push_back(arg.front() == '/' ? Installed(arg.substr(1)).string() : arg);
  }
  ASSERT_FALSE(argv.empty()) << entrypoint;
  const ProgramRun run = RunProgram(argv, environment, state.path(), std::chrono::seconds(30),
                                    "listening on 0.0.0.0:");
  EXPECT_NE(run.output.find("listening on 0.0.0.0:"), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, 0) << "stopped by SIGTERM as docker stop does:\n" << run.output;
}

}  // namespace
}  // namespace prismdrop::install_testing
