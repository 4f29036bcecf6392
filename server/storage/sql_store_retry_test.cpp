// The SqlStore's transaction loop with a scripted connection, with and without group commit:
// serialization failures are retried from the start, other failures are reported once with the
// operation's name, and a connection that broke is not handed out again.
#include <gmock/gmock.h>

#include <memory>

#include "server/storage/sql_store.h"

namespace prismdrop::server {
namespace {

using ::testing::HasSubstr;

// Counts what the store did with it; Commit fails while `commit_failures` lasts.
struct Script {
  int connections_opened = 0;
  int begins = 0;
  int rollbacks = 0;
  int commit_failures = 0;
  int dead_connections = 0;  // the next connections fail at Begin as if the server had gone
  bool commit_failure_retryable = true;
};

class ScriptedConnection final : public SqlConnection {
 public:
  explicit ScriptedConnection(Script& script) : script_(script) {
    ++script_.connections_opened;
    if (script_.dead_connections > 0) {
      --script_.dead_connections;
      dead_ = true;
    }
  }
  void Begin(TxMode mode) override {
    if (mode == TxMode::kSingleRead) return;  // as the drivers do: nothing to begin
    ++script_.begins;
    if (dead_) {
      healthy_ = false;
      throw StoreError("server closed the connection unexpectedly");
    }
  }
  void Commit() override {
    if (script_.commit_failures == 0) return;
    --script_.commit_failures;
    if (script_.commit_failure_retryable) throw SqlRetryable("could not serialize access");
    healthy_ = false;
    throw StoreError("server closed the connection unexpectedly");
  }
  void Rollback() noexcept override { ++script_.rollbacks; }
  SqlResult Run(const SqlStatement&, std::initializer_list<SqlParam>) override {
    if (dead_) {
      healthy_ = false;
      throw StoreError("server closed the connection unexpectedly");
    }
    return {};
  }
  void Execute(std::string_view) override {}
  void LockForMigration() override {}
  bool Healthy() const override { return healthy_; }

 private:
  Script& script_;
  bool healthy_ = true;
  bool dead_ = false;
};

// Every case runs with and without group commit: the transaction loop must behave the same.
class SqlStoreRetryTest : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<Store> ScriptedStore(Script& script) {
    return std::make_unique<SqlStore>(
        [&script] { return std::make_unique<ScriptedConnection>(script); },
        StoreOptions{.max_connections = 1}, [](SqlConnection&, UnixMicros) {}, GetParam());
  }
};
INSTANTIATE_TEST_SUITE_P(Commits, SqlStoreRetryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return test.param ? "Grouped" : "Single";
                         });

TEST_P(SqlStoreRetryTest, SerializationFailuresAreRetriedUntilTheTransactionCommits) {
  Script script;
  auto store = ScriptedStore(script);
  script.commit_failures = 3;
  EXPECT_EQ(store->DeleteExpiredSessions(0), 0u);
  EXPECT_EQ(script.begins, 4);
  EXPECT_EQ(script.rollbacks, 3);
  EXPECT_EQ(script.connections_opened, 1) << "a retry reuses the healthy connection";
}

TEST_P(SqlStoreRetryTest, EndlessSerializationFailuresEndInANamedError) {
  Script script;
  auto store = ScriptedStore(script);
  script.commit_failures = kMaxTransactionAttempts;
  try {
    store->DeleteExpiredSessions(0);
    FAIL() << "expected a StoreError";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("storage: DeleteExpiredSessions: gave up"));
    EXPECT_THAT(error.what(), HasSubstr("could not serialize"));
  }
  EXPECT_EQ(script.begins, kMaxTransactionAttempts);
}

TEST_P(SqlStoreRetryTest, OtherFailuresAreReportedOnceAndABrokenConnectionIsReplaced) {
  Script script;
  auto store = ScriptedStore(script);
  script.commit_failures = 1;
  script.commit_failure_retryable = false;
  try {
    store->DeleteExpiredSessions(0);
    FAIL() << "expected a StoreError";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("storage: DeleteExpiredSessions: server closed"));
  }
  EXPECT_EQ(script.begins, 1) << "not retried: the write may have happened";
  EXPECT_EQ(store->DeleteExpiredSessions(0), 0u);
  EXPECT_EQ(script.connections_opened, 2);
}

TEST_P(SqlStoreRetryTest, AConnectionFoundDeadAtBeginIsReplacedTransparently) {
  Script script;
  script.dead_connections = 1;  // the connection left in the pool at open has died since
  auto store = ScriptedStore(script);
  EXPECT_EQ(store->DeleteExpiredSessions(0), 0u);
  EXPECT_EQ(script.connections_opened, 2);

  Script down;
  down.dead_connections = 5;  // the database stays away: the caller is told
  EXPECT_THROW(ScriptedStore(down)->DeleteExpiredSessions(0), StoreError);
}

TEST_P(SqlStoreRetryTest, ASingleReadOnADeadConnectionRunsAgainOnAFreshOne) {
  Script script;
  script.dead_connections = 1;
  auto store = ScriptedStore(script);
  EXPECT_FALSE(store->FindSession("hash", 0).has_value());
  EXPECT_EQ(script.connections_opened, 2);
  EXPECT_EQ(script.begins, 0) << "a single read runs without a transaction";

  Script down;
  down.dead_connections = 5;
  EXPECT_THROW(ScriptedStore(down)->FindSession("hash", 0), StoreError);
}

}  // namespace
}  // namespace prismdrop::server
