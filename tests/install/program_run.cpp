// Spawning a program with a pipe for its output, read until it ends or its time is up.
#include "tests/install/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace prismdrop::install_testing {
namespace {

std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads the child's output until it closes the pipe or `limit` passes; false on time out. Once
// `stopAfter` (when not empty) has been written, the child gets SIGTERM.
bool ReadUntilClosed(int fd, pid_t pid, std::chrono::seconds limit, const std::string& stopAfter,
                     std::string& output) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  bool stopped = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return true;
    output.append(buffer, static_cast<size_t>(got));
    if (!stopped && !stopAfter.empty() && output.find(stopAfter) != std::string::npos) {
      kill(pid, SIGTERM);
      stopped = true;
    }
  }
}

// Without `environment` and `workingDir` the child keeps this process's and is found on PATH.
ProgramRun Spawn(std::vector<std::string> argv, std::vector<std::string>* environment,
                 const std::filesystem::path* workingDir, std::chrono::seconds limit,
                 const std::string& stopAfter) {
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> env = environment ? CStrings(*environment) : std::vector<char*>{};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    if (workingDir && chdir(workingDir->c_str()) != 0) _exit(126);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    if (environment) {
      execve(args[0], args.data(), env.data());
    } else {
      execvp(args[0], args.data());
    }
    _exit(127);
  }
  close(fds[1]);
  ProgramRun run;
  const bool ended = ReadUntilClosed(fds[0], pid, limit, stopAfter, run.output);
  close(fds[0]);
  if (!ended) {
    kill(pid, SIGKILL);
    run.output += "\n[killed: still running after " + std::to_string(limit.count()) + " s]\n";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment,
                      const std::filesystem::path& workingDir, std::chrono::seconds limit,
                      const std::string& stopAfter) {
  std::vector<std::string> ownEnvironment = environment;
  return Spawn(argv, &ownEnvironment, &workingDir, limit, stopAfter);
}

ProgramRun RunTool(const std::vector<std::string>& argv) {
  return Spawn(argv, nullptr, nullptr, std::chrono::seconds(120), "");
}

}  // namespace prismdrop::install_testing
