// The Store written once over the SQL driver interface; the SQLite and PostgreSQL backends are
// this class with a different connection factory.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "server/storage/connection_pool.h"
#include "server/storage/sql_connection.h"
#include "server/storage/store.h"
#include "server/storage/write_batcher.h"

namespace prismdrop::server {

class SqlStore final : public Store {
 public:
  using Migrate = std::function<void(SqlConnection&, UnixMicros)>;

  // Opens the pool (options.max_connections) and brings the schema up to date (on the first
  // connection). With `group_commit`, concurrent write transactions share commits (see
  // WriteBatcher).
  SqlStore(ConnectionPool::Factory factory, const StoreOptions& options, const Migrate& migrate,
           bool group_commit = false);

  CreatedUser CreateGoogleUser(std::string_view google_id, const Economy& starting,
                               UnixMicros now) override;
  std::optional<User> CreateAccountUser(std::string_view account, std::string_view password_hash,
                                        const Economy& starting, UnixMicros now) override;
  std::optional<User> FindUserById(UserId id) override;
  std::optional<User> FindUserByGoogleId(std::string_view google_id) override;
  std::optional<User> FindUserByAccount(std::string_view account) override;

  void CreateSession(std::string_view token_hash, UserId user, UnixMicros expires_at) override;
  bool SignIn(std::string_view token_hash, UserId user, UnixMicros expires_at,
              DayNumber day) override;
  std::optional<UserId> FindSession(std::string_view token_hash, UnixMicros now) override;
  std::uint64_t DeleteExpiredSessions(UnixMicros now) override;
  std::uint64_t CountLiveSessions(UnixMicros now) override;
  void Ping() override;
  StoreStats Stats() const override;

  StageOutcome RecordStageResult(UserId user, std::uint32_t stage, std::uint32_t score,
                                 std::uint32_t stars, UnixMicros now,
                                 ChangeId change = kNoChange) override;
  std::vector<StageRecord> ListStages(UserId user) override;
  Progress GetProgress(UserId user) override;
  Ranking GetRanking(UserId viewer, std::uint32_t count) override;

  Economy GetEconomy(UserId user) override;
  EconomyUpdate ApplyEconomyUpload(UserId user, std::string_view session_hash,
                                   const Economy& uploaded, const EconomyRule& rule,
                                   std::string_view reason, UnixMicros now,
                                   ChangeId change = kNoChange) override;
  std::uint64_t DeleteAppliedChangesBefore(UnixMicros before) override;
  std::optional<Economy> SentRecord(std::string_view session_hash) override;
  void RememberSentRecord(std::string_view session_hash, const Economy& sent) override;
  std::vector<LedgerEntry> ListLedger(UserId user) override;

  void SetAchievement(UserId user, std::int32_t achievement, bool done, UnixMicros now) override;
  std::vector<AchievementRecord> ListAchievements(UserId user) override;
  bool RecordLoginDay(UserId user, DayNumber day) override;
  std::vector<DayNumber> ListLoginDays(UserId user) override;
  std::uint32_t AddInvitedFriends(UserId user, const std::vector<std::string>& friend_ids,
                                  UnixMicros now) override;
  std::uint32_t CountInvitedFriends(UserId user) override;
  ClaimOutcome ClaimMission(UserId user, std::string_view session_hash, std::string_view mission,
                            std::int32_t step, const Reward& reward, UnixMicros now) override;
  std::vector<MissionClaim> ListClaims(UserId user) override;

 private:
  // Runs `body(connection)` in one transaction, retrying it from the start after a
  // serialization failure or deadlock; any other StoreError is rethrown naming `operation`.
  template <typename Body>
  auto Transact(TxMode mode, const char* operation, Body&& body);

  // Inserts a session for the locked player's row and trims the player's oldest beyond the cap.
  void InsertSession(SqlConnection& connection, std::string_view token_hash, UserId user,
                     UnixMicros expires_at) const;

  // Leases a connection and begins a transaction on it. A pooled connection that turns out to
  // be dead (the database restarted or dropped it) is replaced, since nothing was done on it.
  ConnectionPool::Lease Begin(TxMode mode);

  // Runs one attempt of a write transaction through the batcher.
  template <typename Body>
  auto RunBatched(Body& body);

  ConnectionPool pool_;
  unsigned max_connections_;
  unsigned max_sessions_per_user_;
  std::atomic<std::uint64_t> transactions_{0};
  std::atomic<std::uint64_t> retries_{0};
  std::atomic<std::uint64_t> failures_{0};
  std::unique_ptr<WriteBatcher> batcher_;  // set with group commit
};

// How often a transaction is retried after serialization failures before the caller is told.
inline constexpr int kMaxTransactionAttempts = 30;

template <typename Body>
auto SqlStore::RunBatched(Body& body) {
  std::optional<decltype(body(std::declval<SqlConnection&>()))> result;
  batcher_->Run([&](SqlConnection& connection) { result.emplace(body(connection)); });
  return std::move(*result);
}

template <typename Body>
auto SqlStore::Transact(TxMode mode, const char* operation, Body&& body) {
  thread_local std::minstd_rand jitter(std::random_device{}());
  unsigned replaced = 0;  // dead pooled connections met by single reads
  transactions_.fetch_add(1, std::memory_order_relaxed);
  for (int attempt = 1;; ++attempt) {
    try {
      if (mode == TxMode::kWrite && batcher_) return RunBatched(body);
      auto connection = Begin(mode);
      try {
        auto result = body(*connection);
        connection->Commit();
        return result;
      } catch (const StoreError&) {
        connection->Rollback();
        // A single read begins nothing, so a pooled connection that the database dropped shows
        // only now; the read changed nothing and runs again on a fresh connection.
        if (mode == TxMode::kSingleRead && !connection->Healthy() &&
            replaced++ < max_connections_) {
          --attempt;
          continue;
        }
        throw;
      } catch (...) {
        connection->Rollback();
        throw;
      }
    } catch (const SqlRetryable& error) {
      if (attempt == kMaxTransactionAttempts) {
        failures_.fetch_add(1, std::memory_order_relaxed);
        throw StoreError("storage: " + std::string(operation) + ": gave up after " +
                         std::to_string(attempt) + " attempts: " + error.what());
      }
      retries_.fetch_add(1, std::memory_order_relaxed);
      // Back off a random 0.1-1 ms per attempt so that the contenders spread out.
      std::uniform_int_distribution<int> micros(100, 1000);
      std::this_thread::sleep_for(std::chrono::microseconds(micros(jitter) * attempt));
    } catch (const StoreError& error) {
      failures_.fetch_add(1, std::memory_order_relaxed);
      throw StoreError("storage: " + std::string(operation) + ": " + error.what(), error.fault());
    }
  }
}

}  // namespace prismdrop::server
