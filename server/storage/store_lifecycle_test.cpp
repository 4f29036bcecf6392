// Concurrency, durability and schema migrations against both backends, plus opening addresses
// and the PostgreSQL test server itself.
#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <latch>
#include <thread>

#include "server/storage/schema.h"
#include "server/storage/store_test_backends.h"

namespace prismdrop::server {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

template <typename Backend>
class StoreLifecycleTest : public StoreTest<Backend> {
 protected:
  // Runs `body(index)` on `count` threads released together.
  template <typename Body>
  static void RunTogether(int count, Body body) {
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        body(i);
      });
    }
    for (auto& thread : threads) thread.join();
  }
};
TYPED_TEST_SUITE(StoreLifecycleTest, Backends, BackendNames);

constexpr int kRacers = 16;

TYPED_TEST(StoreLifecycleTest, SixteenConcurrentClaimsOfOneStepPayOnce) {
  const UserId user = this->NewPlayer("g-1", Economy{.coin_a = 1});
  // Two stores on one database stand for two server processes sharing it.
  const StoreOptions wide{.max_connections = kRacers};
  auto second = OpenStore(this->backend_.Address(), wide);
  auto first = OpenStore(this->backend_.Address(), wide);
  std::atomic<int> wins = 0;
  this->RunTogether(kRacers, [&](int i) {
    Store& store = i % 2 ? *first : *second;
    if (store.ClaimMission(user, "", "star_pass", 3, Reward{.coin_a = 10}, this->kNow).claimed)
      ++wins;
  });
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(this->store_->GetEconomy(user).coin_a, 11u);
  EXPECT_EQ(this->store_->ListLedger(user).size(), 2u) << "the starting gem and one reward";
  EXPECT_EQ(this->store_->ListClaims(user).size(), 1u);
}

TYPED_TEST(StoreLifecycleTest, ConcurrentRegistersOfOneGoogleIdMakeOnePlayer) {
  auto store = OpenStore(this->backend_.Address(), StoreOptions{.max_connections = kRacers});
  std::atomic<int> created = 0;
  std::vector<UserId> ids(kRacers);
  this->RunTogether(kRacers, [&](int i) {
    const CreatedUser result =
        store->CreateGoogleUser("same-device", Economy{.coin_a = 5}, this->kNow);
    ids[static_cast<std::size_t>(i)] = result.user.id;
    if (result.created) ++created;
  });
  EXPECT_EQ(created, 1);
  EXPECT_THAT(ids, ::testing::Each(ids.front()));
  EXPECT_EQ(store->ListLedger(ids.front()).size(), 1u) << "the starting gems were granted once";
}

TYPED_TEST(StoreLifecycleTest, ConcurrentStageResultsKeepRankCountsExact) {
  auto store = OpenStore(this->backend_.Address(), StoreOptions{.max_connections = 8});
  std::vector<UserId> users;
  for (int i = 0; i < 8; ++i) users.push_back(this->NewPlayer("p" + std::to_string(i)));
  // Every player climbs through the same totals at once, crossing rank blocks, so the
  // per-total and per-block counters are contended.
  this->RunTogether(8, [&](int i) {
    for (std::uint32_t stage = 1; stage <= 6; ++stage) {
      store->RecordStageResult(users[static_cast<std::size_t>(i)], stage, 0, 30,
                               this->kNow + stage);
    }
  });
  const Ranking ranking = store->GetRanking(users.back(), 10);
  EXPECT_EQ(ranking.ranked_players, 8u);
  ASSERT_EQ(ranking.top.size(), 8u);
  for (std::size_t i = 0; i < users.size(); ++i) {
    EXPECT_EQ(ranking.top[i].star_total, 180u);
    EXPECT_EQ(ranking.top[i].user, users[i]) << "equal totals at equal times: lower id first";
    EXPECT_EQ(store->GetRanking(users[i], 0).own->rank, i);
  }
}

TYPED_TEST(StoreLifecycleTest, AFailingWriteAmongConcurrentOnesUndoesOnlyItself) {
  // SQLite commits concurrent writes together; a refused one must leave the others in place.
  auto store = OpenStore(this->backend_.Address(), StoreOptions{.max_connections = kRacers});
  const UserId user = this->NewPlayer("g-1");
  std::atomic<int> refused = 0;
  this->RunTogether(kRacers, [&](int i) {
    const std::string friend_id = "friend-" + std::to_string(i);
    try {
      // Odd racers send a batch with an empty id after a good one: the whole call is refused.
      if (i % 2) {
        store->AddInvitedFriends(user, {friend_id, ""}, this->kNow);
      } else {
        store->AddInvitedFriends(user, {friend_id}, this->kNow);
      }
    } catch (const StoreError&) {
      ++refused;
    }
  });
  EXPECT_EQ(refused, kRacers / 2);
  EXPECT_EQ(store->CountInvitedFriends(user), static_cast<std::uint32_t>(kRacers / 2));
}

TYPED_TEST(StoreLifecycleTest, EverythingSurvivesClosingAndReopening) {
  Store* store = this->store_.get();
  const UserId user = this->NewPlayer("g-1", Economy{.coin_a = 9});
  store->CreateSession("hash-1", user, this->kNow + 1000);
  store->RecordStageResult(user, 4, 321, 2, this->kNow + 1);
  store->ApplyEconomyUpload(
      user, "hash-1", Economy{.coin_a = 4, .item_c = 2},
      [](const Economy&, const Economy&) { return true; }, "shop", this->kNow + 2);
  store->SetAchievement(user, 2, true, this->kNow);
  store->RecordLoginDay(user, 20'000);
  store->AddInvitedFriends(user, {"f1"}, this->kNow);
  store->ClaimMission(user, "", "invite_friend", 1, Reward{.coin_a = 3}, this->kNow + 3);

  this->Reopen();
  store = this->store_.get();
  EXPECT_EQ(store->FindUserByGoogleId("g-1")->id, user);
  EXPECT_EQ(store->FindSession("hash-1", this->kNow), user);
  EXPECT_THAT(store->ListStages(user), ::testing::ElementsAre(StageRecord{4, 321, 2}));
  EXPECT_EQ(store->GetProgress(user).star_total, 2u);
  EXPECT_EQ(store->GetRanking(user, 5).own->rank, 0u);
  EXPECT_EQ(store->GetEconomy(user), (Economy{.coin_a = 7, .item_c = 2}));
  EXPECT_EQ(store->SentRecord("hash-1"), (Economy{.coin_a = 4, .item_c = 2}));
  EXPECT_EQ(store->ListLedger(user).size(), 4u);
  EXPECT_EQ(store->ListAchievements(user).size(), 1u);
  EXPECT_THAT(store->ListLoginDays(user), ::testing::ElementsAre(20'000));
  EXPECT_EQ(store->CountInvitedFriends(user), 1u);
  EXPECT_FALSE(
      store->ClaimMission(user, "", "invite_friend", 1, Reward{.coin_a = 3}, this->kNow).claimed);
}

TYPED_TEST(StoreLifecycleTest, MigrationsRunOnceAcrossReopens) {
  this->Reopen();
  this->Reopen();
  auto raw = this->backend_.Connect();
  const SqlStatement versions{900, "SELECT COUNT(*), MAX(version) FROM schema_version"};
  const SqlResult rows = raw->Run(versions, {});
  EXPECT_EQ(rows.Int(0, 0), LatestSchemaVersion());
  EXPECT_EQ(rows.Int(0, 1), LatestSchemaVersion());
}

// A database written before the platform ids were hashed: version 1 with a Google player, an
// invited friend and a session.
template <typename Backend>
UserId WriteVersionOneDatabase(const Backend& backend, Dialect dialect) {
  auto raw = backend.Connect();
  ApplyMigrations(*raw, dialect, 1, {}, 1);
  raw->Execute(
      "INSERT INTO users (display_name, google_id, created_at) VALUES ('Player1', 'g-old', 1);"
      "INSERT INTO invited_friends (user_id, friend_id, invited_at) VALUES (1, 'g-friend', 1);"
      "INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ('old-hash', 1, "
      "9000000000000000000)");
  return 1;
}

std::string TestHash(std::string_view id) {
  return "hashed:" + std::string(id);
}

TYPED_TEST(StoreLifecycleTest, TheMigrationHashesThePlatformIdsAndKeepsTheSessions) {
  const TypeParam backend;  // an empty database of its own
  const Dialect dialect =
      std::is_same_v<TypeParam, SqliteBackend> ? Dialect::kSqlite : Dialect::kPostgres;
  const UserId user = WriteVersionOneDatabase(backend, dialect);
  EXPECT_THROW(OpenStore(backend.Address()), StoreError)
      << "plain ids cannot be migrated without the secret";

  const StoreOptions with_key{.platform_id_hash = TestHash};
  auto store = OpenStore(backend.Address(), with_key);
  EXPECT_EQ(store->FindUserByGoogleId(TestHash("g-old"))->id, user);
  EXPECT_FALSE(store->FindUserByGoogleId("g-old")) << "no plain id is left";
  EXPECT_EQ(store->FindSession("old-hash", this->kNow), user);
  const SqlResult friends = backend.Connect()->Run(
      {903, "SELECT friend_id FROM invited_friends WHERE user_id = $1"}, {user});
  EXPECT_EQ(friends.Text(0, 0), TestHash("g-friend"));
  EXPECT_EQ(store->CountInvitedFriends(user), 1u);
}

TYPED_TEST(StoreLifecycleTest, APlayerKeepsTheNewestSessionsOnly) {
  const UserId user = this->NewPlayer("g-1");
  const UserId other = this->NewPlayer("g-2");
  auto store = OpenStore(this->backend_.Address(), StoreOptions{.max_sessions_per_user = 3});
  store->CreateSession("other", other, this->kNow + 1000);
  for (int i = 0; i < 5; ++i) {
    store->CreateSession("s" + std::to_string(i), user, this->kNow + 1000);
  }
  EXPECT_FALSE(store->FindSession("s0", this->kNow));
  EXPECT_FALSE(store->FindSession("s1", this->kNow));
  for (const char* kept : {"s2", "s3", "s4"}) EXPECT_EQ(store->FindSession(kept, this->kNow), user);
  EXPECT_EQ(store->FindSession("other", this->kNow), other) << "other players keep theirs";
  EXPECT_EQ(store->CountLiveSessions(this->kNow), 4u);
  EXPECT_EQ(store->CountLiveSessions(this->kNow + 1000), 0u);
}

TYPED_TEST(StoreLifecycleTest, ADatabaseFromANewerServerIsRefused) {
  this->store_.reset();
  this->backend_.Connect()->Execute(
      "INSERT INTO schema_version (version, applied_at) VALUES (999, 0)");
  try {
    OpenStore(this->backend_.Address());
    FAIL() << "expected a StoreError";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("newer"));
  }
}

// ---- opening addresses ----

TEST(OpenStoreTest, RefusesAddressesItCannotOpenWithoutEchoingSecrets) {
  const std::string unknown[] = {"",
                                 "mysql://admin:s3cret@db/game",
                                 "sqlite:",
                                 "game.db",
                                 "postgresql://admin:s3cret@127.0.0.1:1/game",
                                 "sqlite:/proc/no-such-folder/game.db"};
  for (const std::string& address : unknown) {
    SCOPED_TRACE(address);
    try {
      OpenStore(address);
      ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
      EXPECT_THAT(error.what(), HasSubstr("storage: "));
      EXPECT_THAT(error.what(), Not(HasSubstr("s3cret")));
    }
  }
}

TEST(OpenStoreTest, SqliteCreatesMissingFoldersAndUsesWal) {
  SqliteBackend backend;
  const std::string path = backend.folder + "/a/b/game.db";
  auto store = OpenStore("sqlite:" + path);
  store->CreateGoogleUser("g", {}, 1);
  EXPECT_TRUE(std::filesystem::exists(path));
  SqliteConnection raw(path);
  EXPECT_EQ(raw.Run({901, "PRAGMA journal_mode"}, {}).Text(0, 0), "wal");
}

TEST(OpenStoreTest, ADamagedSqliteFileIsAFaultRetryingCannotMend) {
  SqliteBackend backend;
  std::ofstream(backend.folder + "/game.db") << std::string(8192, 'x');
  try {
    OpenStore(backend.Address());
    FAIL() << "opened a damaged file";
  } catch (const StoreError& error) {
    EXPECT_EQ(error.fault(), StoreFault::kCorrupt) << error.what();
  }
}

TEST(PostgresStoreTest, CarriesOnWhenTheServerDropsItsIdleConnections) {
  PostgresBackend backend;
  auto store = OpenStore(backend.Address());
  const UserId user = store->CreateGoogleUser("g", {}, 1).user.id;
  backend.Connect()->Execute(
      "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
      "WHERE datname = current_database() AND pid <> pg_backend_pid()");
  EXPECT_EQ(store->FindUserById(user)->id, user);
}

TEST(PgServerTest, ServesLoopbackAndLeavesNothingBehind) {
  std::string folder;
  std::string uri;
  {
    testing::PgServer server;
    folder = server.folder();
    uri = server.CreateDatabase();
    EXPECT_THAT(uri, ::testing::StartsWith("postgresql://postgres@127.0.0.1:"));
    EXPECT_TRUE(std::filesystem::exists(folder));
    PgConnection connection(uri);
    EXPECT_EQ(connection.Run({902, "SELECT 1 + 1"}, {}).Int(0, 0), 2);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_THROW(PgConnection{uri}, StoreError) << "the server is gone";
}

}  // namespace
}  // namespace prismdrop::server
