// Spawning prismdrop-server, reading its port from its log and its CPU time from /proc.
#include "bench/server_load_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

// Launches the server binary as a child process, finds its port by polling the log file that
// receives its stderr, and measures its CPU use through procfs. The constructor blocks until the
// port is known, so a constructed object has a usable endpoint. CpuSeconds looks the child up by
// pid, and the destructor asks it to stop and reaps it.
extern char** environ;

namespace prismdrop::bench {

namespace {

// Reads the child's log file until it names its port (at most 30 s); 0 when it does not.
int WaitForPort(const std::string& log_file, pid_t pid) {
  const std::string marker = "listening on 127.0.0.1:";
  // The log is reopened and read from the start on each round, so a marker that was only partly
  // written in one round is found in a later one.
  for (int attempt = 0; attempt < 3000; ++attempt) {
    std::ifstream log(log_file);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (const auto at = text.find(marker); at != std::string::npos) {
      return std::stoi(text.substr(at + marker.size()));
    }
    // WNOHANG makes this a poll: it yields the pid only once the child has exited, which ends the
    // wait early instead of using up all rounds.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
    usleep(10000);
  }
  return 0;
}

}  // namespace

ServerChild::ServerChild(const std::string& folder) {
  // Resolving this program's own path makes the lookup independent of the working directory.
  const std::string binary =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "prismdrop-server").string();
  std::vector<std::string> args = {binary,
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--storage",
                                   "sqlite:" + folder + "/sign-in.sqlite",
                                   "--secret-file",
                                   folder + "/sign-in.secret",
                                   "--sign-ins-per-minute",
                                   "0",
                                   "--registrations-per-minute",
                                   "0",
                                   "--log-level",
                                   "warn"};
  // These pointers refer into the strings of args, so args must stay unchanged until the spawn
  // call returns.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string log_file = folder + "/sign-in-server.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC empties a log left by an earlier run in the same folder, so an old port cannot be
  // picked up.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int failed = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + binary);
  port_ = WaitForPort(log_file, pid_);
  if (port_ == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error(binary + " did not start; see " + log_file);
  }
}

ServerChild::~ServerChild() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

double ServerChild::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name (which is in parentheses and may hold spaces): state is
  // the first, utime the 12th and stime the 13th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    // With 100 ticks per second, a utime of 250 and an stime of 50 give 3.0 seconds.
    if (i >= 12) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace prismdrop::bench
