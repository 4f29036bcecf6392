// Start to first frame of the client: the whole process `prismdrop --offscreen --frames 1`
// (SDL start, component registration, the start scene read and built, every sprite it shows
// rasterised from SVG, the frame drawn), from spawn to exit, with the data read from the assets
// folder and from the archive make build packs (build/prismdrop-assets.zip), as a phone reads
// it. Goal: under 500 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The client beside this program (both are built into build/bin).
std::filesystem::path ClientPath() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return self.parent_path() / "prismdrop";
}

// The archive of the game's data beside build/bin.
std::filesystem::path ArchivePath() {
  return ClientPath().parent_path().parent_path() / "prismdrop-assets.zip";
}

// Runs the client once with its output discarded; returns its exit status, or -1.
int RunClient(const std::filesystem::path& client, const std::filesystem::path& data,
              bool offscreen, const std::filesystem::path& assets) {
  std::vector<std::string> args = {client.string(), "--frames", "1", "--data", data.string()};
  if (offscreen) args.emplace_back("--offscreen");
  if (!assets.empty()) args.insert(args.end(), {"--assets", assets.string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `assets` empty: the build's assets folder.
void StartToFirstFrame(benchmark::State& state, bool offscreen,
                       const std::filesystem::path& assets = {}) {
  if (!offscreen && std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display (set DISPLAY, e.g. to an Xvfb server)");
    return;
  }
  const auto client = ClientPath();
  const auto data = std::filesystem::temp_directory_path() /
                    ("prismdrop_startup_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  for (auto _ : state) {
    if (RunClient(client, data, offscreen, assets) != 0) {
      state.SkipWithError(("the client " + client.string() + " failed").c_str());
      break;
    }
  }
  std::filesystem::remove_all(data);
}

void BM_StartToFirstFrame(benchmark::State& state) {
  StartToFirstFrame(state, true);
}
BENCHMARK(BM_StartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StartToFirstFrameFromTheArchive(benchmark::State& state) {
  StartToFirstFrame(state, true, ArchivePath());
}
BENCHMARK(BM_StartToFirstFrameFromTheArchive)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StartToFirstFrameInAWindow(benchmark::State& state) {
  StartToFirstFrame(state, false);
}
BENCHMARK(BM_StartToFirstFrameInAWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
