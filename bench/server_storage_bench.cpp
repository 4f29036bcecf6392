// Storage benchmarks: the machine's single-row SQLite commit rate (WAL, synchronous=FULL), the
// store's durable stage-result write rate beside it, and ranking reads (top 5 plus the viewer's
// rank) with 1,000,000 registered players on SQLite and on PostgreSQL.
//
// Files go to $PRISMDROP_BENCH_DIR, or the system temporary folder, which should be on the disk
// the server would use. Run: build/bin/server_storage_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/storage/pg_connection.h"
#include "server/storage/sqlite_connection.h"
#include "server/storage/store.h"
#include "server/storage/testing/pg_fixture.h"

namespace prismdrop::server {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRegisteredPlayers = 1'000'000;

// A temporary folder removed when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("PRISMDROP_BENCH_DIR");
    std::string pattern =
        ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "prismdrop-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

UnixMicros Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Percentiles of per-call times, as benchmark counters in milliseconds (with several threads,
// the mean of the threads' own percentiles).
void ReportLatency(benchmark::State& state, std::vector<double>& millis) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  const auto at = [&](double q) {
    return benchmark::Counter(
        millis[std::min(millis.size() - 1, static_cast<std::size_t>(q * millis.size()))],
        benchmark::Counter::kAvgThreads);
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = at(1.0);
}

// ---- commit rate ------------------------------------------------------------------------------

// One INSERT per transaction, each made durable before the next: the rate every durable write
// of the server is measured against.
void BM_SqliteSingleRowCommit(benchmark::State& state) {
  const std::string path = Folder().path() + "/commit.db";
  SqliteConnection db(path);  // WAL, synchronous=FULL, as the store opens it
  db.Execute("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v INTEGER NOT NULL)");
  const SqlStatement insert{0, "INSERT INTO t (v) VALUES ($1)"};
  std::int64_t value = 0;
  for (auto _ : state) {
    db.Begin(TxMode::kWrite);
    db.Run(insert, {++value});
    db.Commit();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSingleRowCommit)->UseRealTime()->MinTime(2.0);

// The store's stage result (a best-stars rise: stage row, user row, rank counters), one per
// transaction on one connection.
void BM_StoreStageResultSqlite(benchmark::State& state) {
  auto store = OpenStore("sqlite:" + Folder().path() + "/stage.db");
  const UserId user = store->CreateGoogleUser("bench", {}, Now()).user.id;
  std::uint32_t stage = 0;
  for (auto _ : state) {
    ++stage;
    store->RecordStageResult(user, stage, 100, 1 + stage % 3, Now());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreStageResultSqlite)->UseRealTime()->MinTime(2.0);

// The same with many writers at once (each its own player), as the server runs them.
void BM_StoreStageResultSqliteConcurrent(benchmark::State& state) {
  static std::unique_ptr<Store> store;
  static std::vector<UserId> users;
  if (state.thread_index() == 0) {
    store = OpenStore("sqlite:" + Folder().path() + "/stage-concurrent.db",
                      StoreOptions{.max_connections = static_cast<unsigned>(state.threads())});
    users.clear();
    for (int i = 0; i < state.threads(); ++i) {
      users.push_back(store->CreateGoogleUser("bench-" + std::to_string(i), {}, Now()).user.id);
    }
  }
  std::vector<double> millis;
  std::uint32_t stage = 0;
  for (auto _ : state) {
    ++stage;
    const auto start = std::chrono::steady_clock::now();
    store->RecordStageResult(users[static_cast<std::size_t>(state.thread_index())], stage, 100,
                             1 + stage % 3, Now());
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  state.SetItemsProcessed(state.iterations());
  ReportLatency(state, millis);
}
BENCHMARK(BM_StoreStageResultSqliteConcurrent)->Threads(16)->UseRealTime()->MinTime(2.0);

// ---- ranking with a million players -----------------------------------------------------------

// Star totals skewed towards beginners: 30000 * x^3 for a spread x in [0, 1), and one player in
// ten without stars. The same deterministic formula in both dialects.
#define PRISMDROP_SPREAD "((n.i * 2654435761) % 1000003) / 1000003.0"
#define PRISMDROP_TOTAL                                                                        \
  "CASE WHEN n.i % 10 = 0 THEN 0 ELSE CAST(30000.0 * " PRISMDROP_SPREAD " * " PRISMDROP_SPREAD \
  " * " PRISMDROP_SPREAD " AS BIGINT) END"
#define PRISMDROP_PLAYERS_INSERT                                                        \
  "INSERT INTO users (display_name, google_id, created_at, star_total, star_total_at) " \
  "SELECT 'Player' || (1000 + t.i % 99000), 'bench-' || t.i, 0, t.total, "              \
  "CASE WHEN t.total > 0 THEN 1 + (t.i * 40503) % 1000000007 ELSE 0 END "               \
  "FROM (SELECT n.i AS i, " PRISMDROP_TOTAL " AS total FROM "
#define PRISMDROP_RANK_COUNTS                                                              \
  "INSERT INTO rank_buckets (star_total, players) SELECT star_total, COUNT(*) FROM users " \
  "WHERE star_total > 0 GROUP BY star_total;"                                              \
  "INSERT INTO rank_blocks (block, players) SELECT star_total / 64, COUNT(*) FROM users "  \
  "WHERE star_total > 0 GROUP BY star_total / 64;"

const char* kSqlitePopulate =
    "BEGIN;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
    "1000000) " PRISMDROP_PLAYERS_INSERT "n) AS t;" PRISMDROP_RANK_COUNTS "COMMIT;";

const char* kPostgresPopulate = PRISMDROP_PLAYERS_INSERT
    "generate_series(CAST(1 AS BIGINT), 1000000) AS n(i)) AS t;" PRISMDROP_RANK_COUNTS "ANALYZE;";

struct RankingFixture {
  std::unique_ptr<Store> store;
  std::vector<UserId> ranked;  // a sample of ranked players to view the board as
  UserId unranked = 0;
  double populate_seconds = 0;
};

void Populate(RankingFixture& fixture, SqlConnection& raw, const char* script) {
  const auto start = std::chrono::steady_clock::now();
  raw.Execute(script);
  fixture.populate_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const SqlStatement sample{
      1, "SELECT id FROM users WHERE star_total > 0 AND id % 997 = 0 ORDER BY id LIMIT 1000"};
  const SqlResult rows = raw.Run(sample, {});
  for (std::size_t r = 0; r < rows.size(); ++r) fixture.ranked.push_back(rows.Int(r, 0));
  const SqlStatement idle{2, "SELECT MIN(id) FROM users WHERE star_total = 0"};
  fixture.unranked = raw.Run(idle, {}).Int(0, 0);
}

RankingFixture& SqliteRanking() {
  static RankingFixture fixture = [] {
    RankingFixture f;
    const std::string path = Folder().path() + "/ranking.db";
    f.store = OpenStore("sqlite:" + path);
    SqliteConnection raw(path);
    raw.Execute("PRAGMA synchronous = OFF");  // loading only; the store reads as it would serve
    Populate(f, raw, kSqlitePopulate);
    raw.Execute("ANALYZE");
    return f;
  }();
  return fixture;
}

testing::PgServer& BenchPostgres() {
  static testing::PgServer server;
  return server;
}

RankingFixture& PostgresRanking() {
  static RankingFixture fixture = [] {
    RankingFixture f;
    const std::string uri = BenchPostgres().CreateDatabase();
    f.store = OpenStore(uri);
    PgConnection raw(uri);
    Populate(f, raw, kPostgresPopulate);
    // What autovacuum does for a live server: it marks the pages all-visible so that counting
    // ties is an index-only scan.
    raw.Execute("VACUUM ANALYZE");
    return f;
  }();
  return fixture;
}

// GetUserRankList's read: the top 5, the number ranked and, for a ranked viewer, its own rank.
void RunRanking(benchmark::State& state, RankingFixture& fixture, bool ranked_viewer) {
  std::vector<double> millis;
  std::size_t next = 0;
  for (auto _ : state) {
    const UserId viewer =
        ranked_viewer ? fixture.ranked[next++ % fixture.ranked.size()] : fixture.unranked;
    const auto start = std::chrono::steady_clock::now();
    const Ranking ranking = fixture.store->GetRanking(viewer, 5);
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    benchmark::DoNotOptimize(ranking);
    if (ranking.ranked_players == 0 || ranking.own.has_value() != ranked_viewer) {
      state.SkipWithError("the board is not populated as expected");
      break;
    }
  }
  ReportLatency(state, millis);
  state.counters["players"] = static_cast<double>(kRegisteredPlayers);
  state.counters["load_s"] = fixture.populate_seconds;
}

void BM_RankingTop5Sqlite(benchmark::State& state) {
  RunRanking(state, SqliteRanking(), false);
}
void BM_RankingTop5AndOwnRankSqlite(benchmark::State& state) {
  RunRanking(state, SqliteRanking(), true);
}
void BM_RankingTop5Postgres(benchmark::State& state) {
  RunRanking(state, PostgresRanking(), false);
}
void BM_RankingTop5AndOwnRankPostgres(benchmark::State& state) {
  RunRanking(state, PostgresRanking(), true);
}
BENCHMARK(BM_RankingTop5Sqlite)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingTop5AndOwnRankSqlite)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingTop5Postgres)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingTop5AndOwnRankPostgres)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace prismdrop::server

BENCHMARK_MAIN();
