// prismdrop-server: reads its settings, serves until SIGTERM or SIGINT, then drains the calls in
// flight and closes the store.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "server/config.h"
#include "server/game_server.h"
#include "server/server_log.h"

using namespace prismdrop::server;

namespace {

// An installed server (any copy but the build tree's own) reads the levels installed beside it:
// <prefix>/bin/prismdrop-server and <prefix>/share/prismdrop-server/Levels.
void UseInstalledLevels() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::filesystem::path folder = program.parent_path();
  if (std::filesystem::equivalent(folder, PRISMDROP_SERVER_BUILD_BIN_DIR, error)) return;
  SetDefaultLevelsFolder(
      (folder / ".." / "share" / "prismdrop-server" / "Levels").lexically_normal().string());
}

}  // namespace

int main(int argc, char** argv) {
  UseInstalledLevels();
  std::vector<std::string> args(argv + 1, argv + argc);
  const ConfigOutcome outcome =
      LoadServerConfig(args, ProcessEnvironment, DefaultDataDir(ProcessEnvironment));
  if (outcome.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (!outcome.error.empty()) {
    std::fprintf(stderr, "prismdrop-server: %s\n", outcome.error.c_str());
    return 2;
  }
  ServerLog::SetLevel(outcome.config.log_level);

  // The signals are taken by sigwait below; blocking them first keeps every thread the server
  // starts from receiving them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::unique_ptr<RunningServer> server;
  try {
    server = RunningServer::Start(outcome.config);
  } catch (const std::exception& error) {
    LogError("server", error.what());
    return 1;
  }
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  LogNotice("server", std::string("shutting down on ") +
                          (signal_number == SIGTERM ? "SIGTERM" : "SIGINT") +
                          ", finishing calls in flight");
  server->Shutdown();
  return 0;
}
