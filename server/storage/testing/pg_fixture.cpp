// The test PostgreSQL server: finding the binaries, running initdb and pg_ctl (as `postgres`
// when we are root), picking a free loopback port and cleaning up.
#include "server/storage/testing/pg_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

// Runs a throwaway PostgreSQL server for one test program. The constructor makes a temporary
// folder, creates a cluster in it, starts the watchdog and only then the server, so a crash cannot
// leave a server that nobody stops. The PostgreSQL tools go through Run, which changes the user
// when we are root. Shared keeps one server per process, and CreateDatabase hands out separate
// databases on it. port_ stays 0 until a start has succeeded; with paused_ it tells Pause, Resume
// and Stop whether there is a server to act on.
extern char** environ;

namespace prismdrop::server::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemUser = "postgres";

// The newest installed major version's bin folder, e.g. /usr/lib/postgresql/15/bin.
std::string FindBinDir() {
  // The version is kept as a number so that 15 ranks above 9; compared as text, 9 would win.
  std::vector<std::pair<int, fs::path>> found;
  std::error_code error;
  // With an error code the iterator does not throw when the folder is missing; the loop is then
  // empty and the clearer message below is used.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) {
      found.emplace_back(std::atoi(entry.path().filename().c_str()), bin);
    }
  }
  if (found.empty()) {
    throw std::runtime_error(
        "pg fixture: no PostgreSQL under /usr/lib/postgresql/*/bin (run scripts/setup.sh)");
  }
  return std::max_element(found.begin(), found.end())->second.string();
}

bool RunningAsRoot() {
  return geteuid() == 0;
}

// PostgreSQL refuses to run as root: then its tools run as the postgres system user.
std::vector<std::string> AsSystemUser(std::vector<std::string> argv) {
  if (RunningAsRoot()) {
    // The "--" ends runuser's own options, so the flags that follow reach the tool.
    argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", kSystemUser, "--"});
  }
  return argv;
}

// Runs a program (no shell) with its output appended to `log`; returns its exit status.
int Run(std::vector<std::string> argv, const std::string& log) {
  argv = AsSystemUser(std::move(argv));
  std::vector<char*> args;
  // These pointers lead into the strings of argv, which must stay alive and unchanged until the
  // program is spawned.
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Must come after the open above, so that errors land in the same log as normal output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the first argument has to be a full path.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal gives -1, like one that could not be started, so callers need only
  // compare with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty text, so error messages can include a log that was
// never written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A port that was free a moment ago on 127.0.0.1.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("pg fixture: socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  // The port was left at 0, which makes the kernel choose a free one; getsockname then reads back
  // which it was.
  if (bind(fd, generic, length) != 0 || getsockname(fd, generic, &length) != 0) {
    close(fd);
    throw std::runtime_error("pg fixture: cannot find a free port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

// mkdtemp makes a folder that only its owner can enter, so as root it must change hands before
// initdb runs as the system user.
void GiveToSystemUser(const std::string& path) {
  if (!RunningAsRoot()) return;
  const passwd* user = getpwnam(kSystemUser);
  if (!user)
    throw std::runtime_error("pg fixture: running as root but there is no user 'postgres'");
  if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
    throw std::runtime_error("pg fixture: cannot hand " + path + " to 'postgres'");
  }
}

// A process that outlives a crashed test program long enough to stop its server and delete the
// folder. It waits on a pipe: "done" means we cleaned up ourselves; end of file means we died.
pid_t StartWatchdog(std::vector<std::string> stop, const std::string& folder, int* write_end) {
  int fds[2];
  // Close-on-exec keeps the write end out of every program spawned later, the server included. A
  // copy left open there would keep the watchdog from ever seeing end of file.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pg fixture: pipe() failed");
  // "pg-watchdog" becomes $0 and the folder $1; after the shift, "$@" is the stop command. Passing
  // them as arguments avoids quoting paths inside the script.
  std::vector<std::string> argv = {
      "/bin/sh", "-c",
      "folder=$1; shift; read -r line; [ \"$line\" = done ] && exit 0; \"$@\"; "
      "rm -rf -- \"$folder\"",
      "pg-watchdog", folder};
  stop = AsSystemUser(std::move(stop));
  argv.insert(argv.end(), stop.begin(), stop.end());
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    throw std::runtime_error("pg fixture: cannot start the watchdog");
  }
  *write_end = fds[1];
  return pid;
}

}  // namespace

PgServer::PgServer() : bin_dir_(FindBinDir()) {
  std::string pattern = (fs::temp_directory_path() / "prismdrop-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("pg fixture: mkdtemp failed");
  folder_ = pattern;
  const std::string data = folder_ + "/data";
  const std::string log = folder_ + "/tools.log";
  try {
    GiveToSystemUser(folder_);
    // Uri holds no password, so the cluster must accept connections without one. The fixed
    // encoding and locale keep text order independent of the machine's settings.
    if (Run({bin_dir_ + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8",
             "--locale=C", "--no-sync"},
            log) != 0) {
      throw std::runtime_error("pg fixture: initdb failed:\n" + ReadFile(log));
    }
    watchdog_ = StartWatchdog({bin_dir_ + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"},
                              folder_, &watchdog_pipe_);
    // A test server: no fsync, loopback only, socket in our folder. The port was free a moment
    // ago; if another program took it meanwhile, try another.
    for (int attempt = 0; port_ == 0; ++attempt) {
      const int port = FreeLoopbackPort();
      if (StartOn(port) == 0) {
        port_ = port;
      } else if (attempt == 2) {
        throw std::runtime_error("pg fixture: pg_ctl start failed:\n" + ReadFile(log) +
                                 ReadFile(folder_ + "/server.log"));
      }
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the cleanup has to be
    // called here.
    Stop();
    throw;
  }
}

int PgServer::StartOn(int port) {
  const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port) + " -k " +
                              folder_ +
                              " -c fsync=off -c full_page_writes=off -c max_connections=200";
  // With -w, pg_ctl returns only when the server is up or 30 seconds have passed, so a status of 0
  // means tests can connect.
  return Run({bin_dir_ + "/pg_ctl", "-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w",
              "-t", "30", "-o", options, "start"},
             folder_ + "/tools.log");
}

// Stops the server but keeps its folder and port_, so Resume brings back the same databases. The
// "fast" mode disconnects open clients instead of waiting for them.
void PgServer::Pause() {
  if (paused_ || port_ == 0) return;
  if (Run({bin_dir_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "stop"},
          folder_ + "/tools.log") != 0) {
    throw std::runtime_error("pg fixture: pg_ctl stop failed:\n" +
                             ReadFile(folder_ + "/tools.log"));
  }
  paused_ = true;
}

void PgServer::Resume() {
  if (!paused_) return;
  // Uses the old port again, because addresses already handed out by CreateDatabase contain it.
  if (StartOn(port_) != 0) {
    throw std::runtime_error("pg fixture: pg_ctl start failed:\n" +
                             ReadFile(folder_ + "/tools.log") + ReadFile(folder_ + "/server.log"));
  }
  paused_ = false;
}

PgServer::~PgServer() {
  Stop();
}

// The guards let this work on a half-built object. The order matters: "done" is sent only after
// the server is stopped and the folder removed, so the watchdog still takes over if we die before
// that.
void PgServer::Stop() noexcept {
  if (port_ != 0 && !paused_) {
    Run({bin_dir_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "stop"}, "/dev/null");
    port_ = 0;
  }
  std::error_code error;
  if (!folder_.empty()) fs::remove_all(folder_, error);
  if (watchdog_pipe_ >= 0) {
    // Must be written before the close, since end of file alone tells the watchdog that we died.
    [[maybe_unused]] const auto written = write(watchdog_pipe_, "done\n", 5);
    close(watchdog_pipe_);
    watchdog_pipe_ = -1;
  }
  if (watchdog_ > 0) {
    waitpid(watchdog_, nullptr, 0);
    watchdog_ = -1;
  }
}

PgServer& PgServer::Shared() {
  // Built on first use and destroyed at normal program exit, which stops the server. If the
  // constructor throws, the next call tries again.
  static PgServer server;
  return server;
}

std::string PgServer::Uri(const std::string& database) const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PgServer::CreateDatabase() {
  // The counter keeps names apart within this process, so each call gets a new, empty database.
  const std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  // CREATE DATABASE needs a connection to an existing database, so this uses the "postgres" one
  // that initdb creates.
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(Uri("postgres").c_str()),
                                                    &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    throw std::runtime_error(std::string("pg fixture: cannot connect: ") +
                             PQerrorMessage(conn.get()));
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> result(
      PQexec(conn.get(), ("CREATE DATABASE " + name).c_str()), &PQclear);
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
    throw std::runtime_error(std::string("pg fixture: CREATE DATABASE failed: ") +
                             PQresultErrorMessage(result.get()));
  }
  return Uri(name);
}

}  // namespace prismdrop::server::testing
