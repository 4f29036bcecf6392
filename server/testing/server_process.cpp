// Spawning prismdrop-server, reading its log and ending it.
#include "server/testing/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace prismdrop::server::testing {

// Runs the server binary as a child and learns its port from its log. The constructor forks, then
// polls log_ while a reader thread fills it from the pipe on the child's stderr; mutex_ guards
// log_ and exited_ between the two threads. Wait reaps the child, joins the reader and only then
// closes the pipe, and the destructor takes the same path after a SIGKILL.
ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text = {binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  argv_text.push_back("--listen");
  argv_text.push_back("127.0.0.1:0");
  // These pointers lead into argv_text, so they are collected after its last push_back, which
  // could move the strings. It happens before the fork because the child may not allocate.
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls until exec. The server dies with the test program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent id
    // reveals that.
    if (getppid() != parent) _exit(127);
    dup2(fds[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end must go, or read would never see the end of the log and the
  // join in Wait would hang.
  close(fds[1]);
  pid_ = pid;
  log_pipe_ = fds[0];
  reader_ = std::thread([this] { ReadLog(); });

  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::string marker = "listening on 127.0.0.1:";
  while (std::chrono::steady_clock::now() < give_up) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (auto at = log_.find(marker); at != std::string::npos) {
        port_ = std::stoi(log_.substr(at + marker.size()));
        return;
      }
      if (exited_) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string log = Log();
  Signal(SIGKILL);
  Wait();
  throw std::runtime_error("prismdrop-server did not start:\n" + log);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    Signal(SIGKILL);
    Wait();
  }
}

void ServerProcess::ReadLog() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(log_pipe_, buffer, sizeof buffer);
    if (got <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    log_.append(buffer, static_cast<size_t>(got));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  exited_ = true;
}

void ServerProcess::Signal(int signal_number) const {
  if (pid_ > 0) kill(pid_, signal_number);
}

int ServerProcess::Wait() {
  int status = 0;
  if (pid_ > 0) {
    waitpid(pid_, &status, 0);
    // Once reaped, the id may be reused by another process, so Signal must no longer use it; a
    // second Wait returns 0.
    pid_ = -1;
  }
  if (reader_.joinable()) reader_.join();
  if (log_pipe_ >= 0) {
    close(log_pipe_);
    log_pipe_ = -1;
  }
  return status;
}

std::string ServerProcess::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

}  // namespace prismdrop::server::testing
