// prismdrop-server-load: the load generator. In one run it measures a bare gRPC echo server, the
// machine's single-row SQLite commit rate (WAL, synchronous=FULL), and the game server on SQLite
// (in-process, on loopback) with simulated players: echo, reads, durable writes and whole play
// sessions, each as calls per second with p50 and p99 latency; and platform sign-ins against
// prismdrop-server as a child process, with sign-ins per second of the server's CPU time. Every
// round measures every row; the summary gives the median of the rounds.
//
//   prismdrop-server-load [--clients 64] [--seconds 3] [--threads 4] [--rounds 3]
//                         [--storage URL] [--log-level warn]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/server_load_client.h"
#include "bench/server_load_echo.h"
#include "bench/server_load_process.h"
#include "server/game_server.h"
#include "server/storage/sqlite_connection.h"

namespace prismdrop {

using namespace prismdrop;
using namespace std::chrono_literals;

namespace {

struct Options {
  int clients = 64;
  int seconds = 3;
  int threads = 4;
  int rounds = 3;
  std::string storage;  // default: a SQLite file in a temporary folder
  server::LogLevel log_level = server::LogLevel::kWarn;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--clients") {
      options.clients = std::atoi(value.c_str());
    } else if (name == "--seconds") {
      options.seconds = std::atoi(value.c_str());
    } else if (name == "--threads") {
      options.threads = std::atoi(value.c_str());
    } else if (name == "--rounds") {
      options.rounds = std::atoi(value.c_str());
    } else if (name == "--storage") {
      options.storage = value;
    } else if (name == "--log-level") {
      auto level = server::ParseLogLevel(value);
      if (!level) return false;
      options.log_level = *level;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.clients > 0 && options.seconds > 0 && options.threads > 0 &&
         options.rounds > 0;
}

// Commits per second of one INSERT per transaction, each durable before the next.
double SqliteCommitRate(const std::string& folder, std::chrono::milliseconds window) {
  server::SqliteConnection db(folder + "/commit-rate.sqlite");
  db.Execute("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v INTEGER NOT NULL)");
  const server::SqlStatement insert{0, "INSERT INTO t (v) VALUES ($1)"};
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + window;
  int64_t commits = 0;
  while (std::chrono::steady_clock::now() < end) {
    db.Begin(server::TxMode::kWrite);
    db.Run(insert, {++commits});
    db.Commit();
  }
  return static_cast<double>(commits) /
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The rows of one round, in the order they are measured and printed.
struct Row {
  const char* target;
  bench::Scenario scenario;
};
constexpr Row kRows[] = {
    {"bare echo", bench::Scenario::kEcho}, {"game", bench::Scenario::kEcho},
    {"game", bench::Scenario::kReads},     {"game", bench::Scenario::kWrites},
    {"game", bench::Scenario::kPlay},
};
constexpr size_t kBareRow = 0;
constexpr size_t kReadsRow = 2;
constexpr size_t kWritesRow = 3;
// Measured on prismdrop-server as a child process, whose CPU time can be read apart: echo for
// scale, then platform sign-ins.
constexpr Row kProcessRows[] = {
    {"game process", bench::Scenario::kEcho},
    {"game process", bench::Scenario::kSignIn},
};
constexpr size_t kSignInRow = 1;

// A row measured on the child process, with the server's CPU time.
struct ProcessRow {
  bench::LoadResult load;
  double cpu_share = 0;  // server CPU seconds per wall second during the row
  double calls_per_cpu_second() const {
    return cpu_share > 0 ? load.calls_per_second() / cpu_share : 0;
  }
};

// What one round measured: every row, the commit rate beside them, and the two ratios.
struct Round {
  std::vector<bench::LoadResult> rows;
  std::vector<ProcessRow> process_rows;
  double sign_ins_per_cpu_second() const { return process_rows[kSignInRow].calls_per_cpu_second(); }
  double commit_rate = 0;
  double reads_ratio() const {
    return rows[kReadsRow].calls_per_second() / rows[kBareRow].calls_per_second();
  }
  double writes_ratio() const { return rows[kWritesRow].calls_per_second() / commit_rate; }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Get>
double MedianOf(const std::vector<Round>& rounds, Get get) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(get(round));
  return Median(values);
}

void PrintRow(const char* label, const char* target, bench::Scenario scenario, double calls,
              double p50, double p99, uint64_t errors) {
  std::printf("%-8s %-12s %-40s %10.0f %8.2f %8.2f %8llu\n", label, target,
              bench::ScenarioName(scenario), calls, p50, p99,
              static_cast<unsigned long long>(errors));
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: prismdrop-server-load [--clients N] [--seconds S] [--threads T] "
                 "[--rounds R] [--storage URL] [--log-level error|warn|info|debug]\n");
    return 2;
  }
  const auto folder =
      std::filesystem::temp_directory_path() / ("prismdrop-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::chrono::milliseconds warmup = 500ms;
  const std::chrono::milliseconds measure = std::chrono::seconds(options.seconds);

  // Each round measures every row, so a change in the machine's load during the run touches
  // the rows of a round alike; the ratios are taken per round and their median reported. Only
  // one server runs at a time: gRPC's pollers are shared by the whole process, so an idle second
  // server would slow the one measured.
  server::ServerLog::SetLevel(options.log_level);
  server::ServerConfig config;
  config.listen = "127.0.0.1:0";
  config.storage =
      options.storage.empty() ? "sqlite:" + (folder / "server.sqlite").string() : options.storage;
  config.time_zone = "UTC";
  config.log_level = options.log_level;
  config.secret_file = (folder / "server.secret").string();
  config.sign_ins_per_minute = 0;  // every simulated player signs in from this one address
  config.registrations_per_minute = 0;
  const auto start_game = [&] {
    auto game = server::RunningServer::Start(config);
    return std::make_pair(std::move(game), "127.0.0.1:" + std::to_string(game->port()));
  };
  std::vector<bench::Player> players;
  {
    auto [game, endpoint] = start_game();
    players =
        bench::RegisterPlayers(endpoint, "load-" + std::to_string(::getpid()), options.clients);
  }
  std::vector<bench::Player> anonymous(static_cast<size_t>(options.clients));
  std::vector<bench::Player> sign_in_players;
  {
    bench::ServerChild child(folder.string());
    sign_in_players = bench::RegisterPlayers(child.endpoint(), "sign-in", options.clients);
  }

  std::printf("%d clients, %d completion threads, %d s per row, %d rounds, %u cores\n\n",
              options.clients, options.threads, options.seconds, options.rounds,
              std::thread::hardware_concurrency());
  std::printf("%-8s %-12s %-40s %10s %8s %8s %8s\n", "round", "server", "load", "calls/s", "p50 ms",
              "p99 ms", "errors");
  std::vector<Round> rounds;
  for (int r = 1; r <= options.rounds; ++r) {
    Round& round = rounds.emplace_back();
    const std::string label = std::to_string(r);
    const auto measure_row = [&](const Row& row, const std::string& endpoint,
                                 std::vector<bench::Player>& as) {
      round.rows.push_back(
          bench::RunLoad(endpoint, row.scenario, as, warmup, measure, options.threads));
      const bench::LoadResult& result = round.rows.back();
      PrintRow(label.c_str(), row.target, row.scenario, result.calls_per_second(), result.p50_ms,
               result.p99_ms, result.errors);
    };
    {
      bench::BareEchoServer echo;
      measure_row(kRows[kBareRow], "127.0.0.1:" + std::to_string(echo.port()), anonymous);
    }
    {
      auto [game, endpoint] = start_game();
      for (size_t i = kBareRow + 1; i < std::size(kRows); ++i) {
        measure_row(kRows[i], endpoint, players);
      }
    }
    {
      bench::ServerChild child(folder.string());
      for (const Row& row : kProcessRows) {
        ProcessRow& measured = round.process_rows.emplace_back();
        const double cpu_before = child.CpuSeconds();
        const auto wall_before = std::chrono::steady_clock::now();
        measured.load =
            bench::RunLoad(child.endpoint(), row.scenario,
                           row.scenario == bench::Scenario::kEcho ? anonymous : sign_in_players,
                           warmup, measure, options.threads);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        measured.cpu_share = (child.CpuSeconds() - cpu_before) / wall;
        PrintRow(label.c_str(), row.target, row.scenario, measured.load.calls_per_second(),
                 measured.load.p50_ms, measured.load.p99_ms, measured.load.errors);
        std::printf("%-8s   per server CPU second: %.0f (server CPU %.2f cores)\n", label.c_str(),
                    measured.calls_per_cpu_second(), measured.cpu_share);
      }
    }
    round.commit_rate = SqliteCommitRate(folder.string(), 1s);
    std::printf(
        "%-8s SQLite single-row commits (WAL, synchronous=FULL, one writer): %.0f/s; "
        "reads/echo %.1f %%, writes/commits %.1f %%\n",
        label.c_str(), round.commit_rate, 100.0 * round.reads_ratio(),
        100.0 * round.writes_ratio());
  }

  std::printf("\nmedian of %d rounds:\n", options.rounds);
  double worst_p99 = 0;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const auto get = [i](auto field) {
      return [i, field](const Round& round) { return field(round.rows[i]); };
    };
    const double p99 = MedianOf(rounds, get([](const bench::LoadResult& x) { return x.p99_ms; }));
    uint64_t errors = 0;
    for (const Round& round : rounds) errors += round.rows[i].errors;
    PrintRow("median", kRows[i].target, kRows[i].scenario,
             MedianOf(rounds, get([](const bench::LoadResult& x) { return x.calls_per_second(); })),
             MedianOf(rounds, get([](const bench::LoadResult& x) { return x.p50_ms; })), p99,
             errors);
    if (i != kBareRow) worst_p99 = std::max(worst_p99, p99);
  }
  for (size_t i = 0; i < std::size(kProcessRows); ++i) {
    const auto get = [i](auto field) {
      return [i, field](const Round& round) { return field(round.process_rows[i]); };
    };
    PrintRow("median", kProcessRows[i].target, kProcessRows[i].scenario,
             MedianOf(rounds, get([](const ProcessRow& x) { return x.load.calls_per_second(); })),
             MedianOf(rounds, get([](const ProcessRow& x) { return x.load.p50_ms; })),
             MedianOf(rounds, get([](const ProcessRow& x) { return x.load.p99_ms; })), 0);
    std::printf(
        "           per server CPU second: %.0f\n",
        MedianOf(rounds, get([](const ProcessRow& x) { return x.calls_per_cpu_second(); })));
  }
  std::printf("\nSQLite single-row commits (WAL, synchronous=FULL, one writer): %.0f/s\n",
              MedianOf(rounds, [](const Round& round) { return round.commit_rate; }));
  std::printf("reads / bare echo:          %5.1f %%  (goal >= 50 %%)\n",
              100.0 * MedianOf(rounds, [](const Round& round) { return round.reads_ratio(); }));
  std::printf("durable writes / commits:   %5.1f %%  (goal >= 80 %%)\n",
              100.0 * MedianOf(rounds, [](const Round& round) { return round.writes_ratio(); }));
  std::printf("worst p99 of the game rows: %5.2f ms (goal < 20 ms at 64 clients)\n", worst_p99);
  std::printf("sign-ins per server CPU second: %5.0f  (goal >= 5190)\n",
              MedianOf(rounds, [](const Round& round) { return round.sign_ins_per_cpu_second(); }));

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
