// The SqlStore's players, sessions, economy, achievements, login days, friends and mission
// claims. Every per-player write starts by locking the player's row (LockUser).
#include "server/storage/sql_store.h"

#include <limits>

#include "server/storage/sql_statements.h"
#include "server/storage/sql_store_rows.h"

namespace prismdrop::server {

// ---- shared row helpers -----------------------------------------------------------------------

namespace {

// Reads the row shape that kLockUser and kReadUser share: star_total, stages_cleared,
// star_total_at, then the seven economy columns. No row means no such user, which is an error here
// and not a set of zero counters.
UserCounters CountersFromRow(const SqlResult& result, UserId user) {
  if (result.empty()) throw StoreError("unknown user " + std::to_string(user));
  UserCounters counters;
  counters.progress.star_total = Counter32(result, 0, 0);
  counters.progress.stages_cleared = Counter32(result, 0, 1);
  counters.progress.star_total_at = result.Int(0, 2);
  // Counter i comes from column 3 + i, so kCounters has to list the counters in the order of
  // PRISMDROP_ECONOMY_COLUMNS. A different order would swap balances without raising an error.
  for (std::size_t i = 0; i < kCounters.size(); ++i) {
    counters.economy.*kCounters[i].in_economy = Counter32(result, 0, 3 + i);
  }
  return counters;
}

// For lookups where an unknown user is a normal answer, unlike CountersFromRow, which throws.
std::optional<User> FirstUser(const SqlResult& result) {
  if (result.empty()) return std::nullopt;
  return UserFromRow(result, 0);
}

// "Player" and a short number; names need not be unique, ranks show nothing else.
std::string NewDisplayName() {
  // One generator per thread, seeded on the thread's first call, so concurrent sign-ups need no
  // lock. Both bounds are included: names run from Player1000 to Player99999.
  thread_local std::mt19937 generator(std::random_device{}());
  std::uniform_int_distribution<int> number(1000, 99999);
  return "Player" + std::to_string(number(generator));
}

// Meant to be called inside a Transact body: the throw then rolls the transaction back and the
// message gains the operation's name.
void RequireText(std::string_view text, const char* what) {
  if (text.empty()) throw StoreError(std::string(what) + " is empty");
}

}  // namespace

// The driver hands out 64-bit integers, but counters are unsigned 32-bit. 0 and 4294967295 pass;
// -1 and 4294967296 throw instead of wrapping into a plausible balance.
std::uint32_t Counter32(const SqlResult& result, std::size_t row, std::size_t column) {
  const std::int64_t value = result.Int(row, column);
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    throw StoreError("stored counter out of range: " + std::to_string(value));
  }
  return static_cast<std::uint32_t>(value);
}

// Call this inside a write transaction and before reading whatever the write depends on, since the
// lock lasts only as long as the transaction. It throws for an unknown user, so callers that drop
// the result still use it as an existence check.
UserCounters LockUser(SqlConnection& connection, UserId user) {
  return CountersFromRow(connection.Run(sql::kLockUser, {user}), user);
}

// Takes no row lock, so the values may be out of date by the time a later write runs; a
// read-modify-write needs LockUser.
UserCounters ReadUser(SqlConnection& connection, UserId user) {
  return CountersFromRow(connection.Run(sql::kReadUser, {user}), user);
}

// Relies on the column order of PRISMDROP_USER_COLUMNS. That list turns a NULL google_id or
// account into '', so a user without one gets an empty string.
User UserFromRow(const SqlResult& result, std::size_t row) {
  return User{result.Int(row, 0),  result.Text(row, 1), result.Text(row, 2),
              result.Text(row, 3), result.Text(row, 4), result.Int(row, 5)};
}

// Stores the new balances and adds one ledger row per counter that changed. `before` must be what
// the caller read under the lock, because the deltas come from it: coin_a going from 100 to 70 is
// logged as delta -30 with balance 70. Run it in the caller's transaction so that balances and
// ledger stay in step.
void WriteEconomy(SqlConnection& connection, UserId user, const Economy& before,
                  const Economy& after, std::string_view reason, UnixMicros now) {
  if (before == after) return;
  connection.Run(sql::kUpdateEconomy, {user, std::int64_t{after.coin_a}, std::int64_t{after.coin_b},
                                       std::int64_t{after.item_a}, std::int64_t{after.item_b},
                                       std::int64_t{after.item_c}, std::int64_t{after.item_d},
                                       std::int64_t{after.item_e}});
  for (const Counter& counter : kCounters) {
    // Widened to signed 64-bit so that the subtraction below can go negative; in unsigned 32-bit,
    // 70 - 100 would wrap.
    const std::int64_t old_value = before.*counter.in_economy;
    const std::int64_t new_value = after.*counter.in_economy;
    if (old_value == new_value) continue;
    connection.Run(sql::kInsertLedger, {user, std::string_view(counter.name), reason,
                                        new_value - old_value, new_value, now});
  }
}

// Gives the record last sent to this session, or nothing when there is no session hash, no such
// session, an incomplete base, or an owner other than `user`. Passing no user skips the owner
// check.
std::optional<Economy> SessionBase(SqlConnection& connection, std::string_view session_hash,
                                   std::optional<UserId> user) {
  if (session_hash.empty()) return std::nullopt;
  const SqlResult result = connection.Run(sql::kSessionBase, {session_hash});
  if (result.empty() || (user && result.Int(0, 0) != *user)) return std::nullopt;
  Economy base;
  for (std::size_t i = 0; i < kCounters.size(); ++i) {
    // Column 0 is user_id, so the counters start at column 1. One NULL discards the whole base, as
    // a half-filled one would give wrong differences.
    if (!result.rows[0][1 + i]) return std::nullopt;  // a session from before bases were kept
    base.*kCounters[i].in_economy = Counter32(result, 0, 1 + i);
  }
  return base;
}

// A hash that matches no session updates no row and raises no error. The base should be the very
// record the session is about to receive, because WithChange measures the next upload from it.
void SetSessionBase(SqlConnection& connection, std::string_view session_hash, const Economy& base) {
  if (session_hash.empty()) return;
  connection.Run(sql::kSetSessionBase,
                 {session_hash, std::int64_t{base.coin_a}, std::int64_t{base.coin_b},
                  std::int64_t{base.item_a}, std::int64_t{base.item_b}, std::int64_t{base.item_c},
                  std::int64_t{base.item_d}, std::int64_t{base.item_e}});
}

// Applies the session's own change to the stored record, counter by counter: stored + uploaded -
// base. With base 100, upload 90 and stored 120 (another session earned 20), the result is 110, so
// both the spending and the earning survive.
std::optional<Economy> WithChange(const Economy& stored, const Economy& base,
                                  const Economy& uploaded) {
  Economy changed;
  for (const Counter& counter : kCounters) {
    const std::int64_t value = std::int64_t{stored.*counter.in_economy} +
                               std::int64_t{uploaded.*counter.in_economy} -
                               std::int64_t{base.*counter.in_economy};
    // One counter out of range refuses the whole change. Stored 5, base 100 and upload 90 give -5,
    // and nothing is returned for the other counters either.
    if (value < 0 || value > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
      return std::nullopt;
    }
    changed.*counter.in_economy = static_cast<std::uint32_t>(value);
  }
  return changed;
}

// Ask only after LockUser: the lock keeps two copies of one change from both finding no row and
// both being applied. kNoChange stands for a caller without an id and is never looked up.
bool AppliedBefore(SqlConnection& connection, UserId user, ChangeId change) {
  if (change == kNoChange) return false;
  return !connection.Run(sql::kFindAppliedChange, {user, static_cast<std::int64_t>(change)})
              .empty();
}

// Has to share a transaction with the change it marks. If that rolls back, the id goes too, and a
// repeat can still be applied. The cast matches the one in AppliedBefore, so an id is looked up
// under the value it was stored as.
void KeepChange(SqlConnection& connection, UserId user, ChangeId change, UnixMicros now) {
  if (change == kNoChange) return;
  connection.Run(sql::kInsertAppliedChange, {user, static_cast<std::int64_t>(change), now});
}

// ---- the store --------------------------------------------------------------------------------

SqlStore::SqlStore(ConnectionPool::Factory factory, const StoreOptions& options,
                   const Migrate& migrate, bool group_commit)
    : pool_(std::move(factory), options.max_connections),
      max_connections_(options.max_connections),
      max_sessions_per_user_(options.max_sessions_per_user),
      batcher_(group_commit
                   ? std::make_unique<WriteBatcher>([this] { return Begin(TxMode::kWrite); })
                   : nullptr) {
  // Microseconds since the epoch, the unit of the UnixMicros that Migrate takes.
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // A failed open or migration leaves the constructor as a StoreError with a clearer message,
  // keeping the original fault() for callers that look at it.
  try {
    auto connection = pool_.Acquire();
    migrate(*connection, now);
  } catch (const StoreError& error) {
    throw StoreError(std::string("storage: cannot open: ") + error.what(), error.fault());
  }
}

ConnectionPool::Lease SqlStore::Begin(TxMode mode) {
  // The lease ends with each pass, so a dead connection is given up before the next Acquire. With
  // max_connections_ at 4 there are at most 5 attempts.
  for (unsigned replaced = 0;; ++replaced) {
    auto connection = pool_.Acquire();
    try {
      connection->Begin(mode);
      return connection;
    } catch (const StoreError&) {
      // An error on a healthy connection is a real failure, and another connection would not cure
      // it, so it goes straight to the caller.
      if (connection->Healthy() || replaced >= max_connections_) throw;
    }
  }
}

// Get-or-create: the insert itself decides whether the id is new, through its ON CONFLICT clause,
// so no earlier lookup can be overtaken by a concurrent call. The flag in the result tells a new
// user (true) from a known one (false), whose balances are left alone.
CreatedUser SqlStore::CreateGoogleUser(std::string_view google_id, const Economy& starting,
                                       UnixMicros now) {
  return Transact(TxMode::kWrite, "CreateGoogleUser", [&](SqlConnection& c) {
    RequireText(google_id, "google id");
    const std::string name = NewDisplayName();
    const auto inserted =
        c.Run(sql::kInsertGoogleUser,
              {std::string_view(name), google_id, now, std::int64_t{starting.coin_a},
               std::int64_t{starting.coin_b}, std::int64_t{starting.item_a},
               std::int64_t{starting.item_b}, std::int64_t{starting.item_c},
               std::int64_t{starting.item_d}, std::int64_t{starting.item_e}});
    if (inserted.empty()) {
      // Known already (or registered a moment ago by a concurrent call): answer that user.
      return CreatedUser{UserFromRow(c.Run(sql::kUserByGoogleId, {google_id}), 0), false};
    }
    const UserId id = inserted.Int(0, 0);
    // The insert has already stored these balances; this call is for the ledger, which then
    // explains the opening amounts as changes from an empty Economy.
    WriteEconomy(c, id, Economy{}, starting, "starting", now);
    return CreatedUser{User{id, name, std::string(google_id), "", "", now}, true};
  });
}

// Unlike CreateGoogleUser, a taken account yields nothing rather than the existing user, so a
// sign-up never hands back someone else's record.
std::optional<User> SqlStore::CreateAccountUser(std::string_view account,
                                                std::string_view password_hash,
                                                const Economy& starting, UnixMicros now) {
  return Transact(
      TxMode::kWrite, "CreateAccountUser", [&](SqlConnection& c) -> std::optional<User> {
        RequireText(account, "account");
        RequireText(password_hash, "password hash");
        const std::string name = NewDisplayName();
        const auto inserted = c.Run(
            sql::kInsertAccountUser,
            {std::string_view(name), account, password_hash, now, std::int64_t{starting.coin_a},
             std::int64_t{starting.coin_b}, std::int64_t{starting.item_a},
             std::int64_t{starting.item_b}, std::int64_t{starting.item_c},
             std::int64_t{starting.item_d}, std::int64_t{starting.item_e}});
        // No returned id means ON CONFLICT skipped the insert because the account exists.
        if (inserted.empty()) return std::nullopt;
        const UserId id = inserted.Int(0, 0);
        WriteEconomy(c, id, Economy{}, starting, "starting", now);
        return User{id, name, "", std::string(account), std::string(password_hash), now};
      });
}

std::optional<User> SqlStore::FindUserById(UserId id) {
  return Transact(TxMode::kSingleRead, "FindUserById",
                  [&](SqlConnection& c) { return FirstUser(c.Run(sql::kUserById, {id})); });
}

std::optional<User> SqlStore::FindUserByGoogleId(std::string_view google_id) {
  return Transact(TxMode::kSingleRead, "FindUserByGoogleId", [&](SqlConnection& c) {
    return FirstUser(c.Run(sql::kUserByGoogleId, {google_id}));
  });
}

std::optional<User> SqlStore::FindUserByAccount(std::string_view account) {
  return Transact(TxMode::kSingleRead, "FindUserByAccount", [&](SqlConnection& c) {
    return FirstUser(c.Run(sql::kUserByAccount, {account}));
  });
}

// ---- sessions ----

void SqlStore::InsertSession(SqlConnection& c, std::string_view token_hash, UserId user,
                             UnixMicros expires_at) const {
  // SessionBase and SetSessionBase read an empty hash as "no session", so a session must not be
  // stored under one.
  RequireText(token_hash, "token hash");
  // kInsertSession selects from users and would quietly insert nothing for an unknown user; this
  // throws instead. The lock also holds the balances still while they are copied as the session's
  // base.
  LockUser(c, user);
  c.Run(sql::kInsertSession, {token_hash, user, expires_at});
  // The player's row is locked, so concurrent sign-ins of one player trim one at a time.
  if (max_sessions_per_user_ > 0) {
    // Runs after the insert so that the new session counts and, having the highest id, survives.
    // With a cap of 3 and ids 4, 7, 9 and 12, the offset lands on 4 and only that one is deleted.
    // A cap of 0 turns trimming off.
    c.Run(sql::kTrimSessions, {user, std::int64_t{max_sessions_per_user_}});
  }
}

void SqlStore::CreateSession(std::string_view token_hash, UserId user, UnixMicros expires_at) {
  Transact(TxMode::kWrite, "CreateSession", [&](SqlConnection& c) {
    InsertSession(c, token_hash, user, expires_at);
    // Transact keeps the body's result in a variable, so a body cannot return void; the 0 is a
    // placeholder.
    return 0;
  });
}

// Session and login day are stored in one transaction, so neither exists without the other.
// Returns true only when this is the player's first record for that day.
bool SqlStore::SignIn(std::string_view token_hash, UserId user, UnixMicros expires_at,
                      DayNumber day) {
  return Transact(TxMode::kWrite, "SignIn", [&](SqlConnection& c) {
    InsertSession(c, token_hash, user, expires_at);
    // A day already stored hits ON CONFLICT DO NOTHING and affects 0 rows. InsertSession has
    // locked the player's row by now, so no second LockUser is needed.
    return c.Run(sql::kInsertLoginDay, {user, std::int64_t{day}}).affected == 1;
  });
}

std::optional<UserId> SqlStore::FindSession(std::string_view token_hash, UnixMicros now) {
  return Transact(TxMode::kSingleRead, "FindSession",
                  [&](SqlConnection& c) -> std::optional<UserId> {
                    // A session whose expires_at equals `now` is already over.
                    // DeleteExpiredSessions uses the opposite test (<=), so a session is either
                    // found or removable, never both at the same `now`.
                    const auto found = c.Run(sql::kFindSession, {token_hash, now});
                    if (found.empty()) return std::nullopt;
                    return found.Int(0, 0);
                  });
}

std::uint64_t SqlStore::DeleteExpiredSessions(UnixMicros now) {
  return Transact(TxMode::kWrite, "DeleteExpiredSessions", [&](SqlConnection& c) {
    return c.Run(sql::kDeleteExpiredSessions, {now}).affected;
  });
}

std::uint64_t SqlStore::CountLiveSessions(UnixMicros now) {
  return Transact(TxMode::kSingleRead, "CountLiveSessions", [&](SqlConnection& c) {
    // COUNT gives one row even when nothing matches, so reading row 0 needs no empty check.
    return static_cast<std::uint64_t>(c.Run(sql::kCountLiveSessions, {now}).Int(0, 0));
  });
}

// The answer is dropped; success is simply not throwing. It goes through Transact, so a dropped
// pooled connection is replaced and tried again first, and pings count in Stats.
void SqlStore::Ping() {
  Transact(TxMode::kSingleRead, "Ping",
           [](SqlConnection& c) { return c.Run(sql::kPing, {}).Int(0, 0); });
}

StoreStats SqlStore::Stats() const {
  // The three counters are loaded one after another without a lock, so under load they may belong
  // to slightly different moments. A call counts as one transaction however often it is retried.
  return StoreStats{transactions_.load(std::memory_order_relaxed),
                    retries_.load(std::memory_order_relaxed),
                    failures_.load(std::memory_order_relaxed)};
}

// ---- economy ----

Economy SqlStore::GetEconomy(UserId user) {
  // An unknown user throws from ReadUser rather than showing up as empty balances.
  return Transact(TxMode::kSingleRead, "GetEconomy",
                  [&](SqlConnection& c) { return ReadUser(c, user).economy; });
}

// Merges a session's uploaded record into the stored one under the player's lock. A change seen
// before is accepted without being applied again; otherwise `rule` judges the step from base to
// upload, and WithChange carries it over. In each case the returned record becomes the session's
// new base. Transact may rerun the body, so `rule` can be called more than once per upload and
// should have no side effects.
EconomyUpdate SqlStore::ApplyEconomyUpload(UserId user, std::string_view session_hash,
                                           const Economy& uploaded, const EconomyRule& rule,
                                           std::string_view reason, UnixMicros now,
                                           ChangeId change) {
  return Transact(TxMode::kWrite, "ApplyEconomyUpload", [&](SqlConnection& c) {
    RequireText(reason, "reason");
    const Economy stored = LockUser(c, user).economy;
    // Without a usable base the stored record stands in, and the sum becomes stored + uploaded -
    // stored: the upload, if the rule allows it, simply replaces the record.
    const Economy base = SessionBase(c, session_hash, user).value_or(stored);
    // The refusal is the starting value; it stands if the rule says no or if WithChange finds a
    // counter out of range.
    EconomyUpdate update{false, stored};
    // Checked before the rule because the first delivery has already moved the base; judging the
    // repeat as a fresh step could refuse it or count it wrongly.
    if (AppliedBefore(c, user, change)) {
      update = EconomyUpdate{true, stored, true};
    } else if (rule(base, uploaded)) {
      if (const auto changed = WithChange(stored, base, uploaded)) {
        WriteEconomy(c, user, stored, *changed, reason, now);
        KeepChange(c, user, change, now);
        update = EconomyUpdate{true, *changed};
      }
    }
    // The answer carries this record, so the session's next upload is read against it.
    SetSessionBase(c, session_hash, update.record);
    return update;
  });
}

// Once an id is deleted, a repeat of that change counts as new, so `before` must lie further back
// than repeats can still arrive.
std::uint64_t SqlStore::DeleteAppliedChangesBefore(UnixMicros before) {
  return Transact(TxMode::kWrite, "DeleteAppliedChangesBefore", [&](SqlConnection& c) {
    return c.Run(sql::kDeleteAppliedChangesBefore, {before}).affected;
  });
}

std::optional<Economy> SqlStore::SentRecord(std::string_view session_hash) {
  // No user is passed, so the session is found by its hash alone, whoever owns it.
  return Transact(TxMode::kSingleRead, "SentRecord",
                  [&](SqlConnection& c) { return SessionBase(c, session_hash, std::nullopt); });
}

void SqlStore::RememberSentRecord(std::string_view session_hash, const Economy& sent) {
  Transact(TxMode::kWrite, "RememberSentRecord", [&](SqlConnection& c) {
    // SetSessionBase would silently skip an empty hash; here that is a caller's error.
    RequireText(session_hash, "session hash");
    SetSessionBase(c, session_hash, sent);
    return 0;
  });
}

std::vector<LedgerEntry> SqlStore::ListLedger(UserId user) {
  return Transact(TxMode::kSingleRead, "ListLedger", [&](SqlConnection& c) {
    const auto rows = c.Run(sql::kListLedger, {user});
    std::vector<LedgerEntry> entries;
    entries.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The query does not select user_id, so the entry takes it from the argument. Rows come in
      // id order.
      entries.push_back(LedgerEntry{rows.Int(r, 0), user, rows.Text(r, 1), rows.Text(r, 2),
                                    rows.Int(r, 3), rows.Int(r, 4), rows.Int(r, 5)});
    }
    return entries;
  });
}

// ---- achievements, login days, friends ----

void SqlStore::SetAchievement(UserId user, std::int32_t achievement, bool done, UnixMicros now) {
  Transact(TxMode::kWrite, "SetAchievement", [&](SqlConnection& c) {
    // Only the lock and the existence check matter here; the counters are not used.
    LockUser(c, user);
    // The upsert overwrites `done`, so an achievement can also be set back to not done. The flag
    // is stored as 0 or 1.
    c.Run(sql::kUpsertAchievement,
          {user, std::int64_t{achievement}, std::int64_t{done ? 1 : 0}, now});
    return 0;
  });
}

std::vector<AchievementRecord> SqlStore::ListAchievements(UserId user) {
  return Transact(TxMode::kSingleRead, "ListAchievements", [&](SqlConnection& c) {
    const auto rows = c.Run(sql::kListAchievements, {user});
    std::vector<AchievementRecord> records;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      records.push_back(
          {static_cast<std::int32_t>(rows.Int(r, 0)), rows.Int(r, 1) != 0, rows.Int(r, 2)});
    }
    return records;
  });
}

bool SqlStore::RecordLoginDay(UserId user, DayNumber day) {
  return Transact(TxMode::kWrite, "RecordLoginDay", [&](SqlConnection& c) {
    LockUser(c, user);
    // Returns true for the first record of that day and false for a repeat, so calling it again is
    // harmless.
    return c.Run(sql::kInsertLoginDay, {user, std::int64_t{day}}).affected == 1;
  });
}

std::vector<DayNumber> SqlStore::ListLoginDays(UserId user) {
  return Transact(TxMode::kSingleRead, "ListLoginDays", [&](SqlConnection& c) {
    const auto rows = c.Run(sql::kListLoginDays, {user});
    std::vector<DayNumber> days;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      days.push_back(static_cast<DayNumber>(rows.Int(r, 0)));
    }
    return days;
  });
}

// Returns the player's total of invited friends, not how many were added. With 3 stored and a list
// of one known and one new id, the answer is 4. Repeated ids, in the list or in the table, are
// skipped by the insert.
std::uint32_t SqlStore::AddInvitedFriends(UserId user, const std::vector<std::string>& friend_ids,
                                          UnixMicros now) {
  return Transact(TxMode::kWrite, "AddInvitedFriends", [&](SqlConnection& c) {
    LockUser(c, user);
    for (const std::string& friend_id : friend_ids) {
      // An empty id partway through the list fails the whole call, and the friends inserted before
      // it are rolled back.
      RequireText(friend_id, "friend id");
      c.Run(sql::kInsertFriend, {user, std::string_view(friend_id), now});
    }
    return Counter32(c.Run(sql::kCountFriends, {user}), 0, 0);
  });
}

std::uint32_t SqlStore::CountInvitedFriends(UserId user) {
  return Transact(TxMode::kSingleRead, "CountInvitedFriends", [&](SqlConnection& c) {
    // An unknown user gives 0 here, since the count does not go through ReadUser.
    return Counter32(c.Run(sql::kCountFriends, {user}), 0, 0);
  });
}

// ---- mission claims ----

ClaimOutcome SqlStore::ClaimMission(UserId user, std::string_view session_hash,
                                    std::string_view mission, std::int32_t step,
                                    const Reward& reward, UnixMicros now) {
  // Claim row, payment, ledger and session base belong to one transaction, so a reward is never
  // paid without its claim or claimed without its payment.
  return Transact(TxMode::kWrite, "ClaimMission", [&](SqlConnection& c) {
    RequireText(mission, "mission");
    const Economy stored = LockUser(c, user).economy;
    // The primary key (user, mission, step) makes the claim happen once, whatever the race.
    if (c.Run(sql::kInsertClaim, {user, mission, std::int64_t{step}, now}).affected == 0) {
      // Nothing is paid for a repeated claim, but the answer still carries the stored record, so
      // the session's base has to follow it.
      SetSessionBase(c, session_hash, stored);
      return ClaimOutcome{false, stored};
    }
    Economy paid = stored;
    for (const Counter& counter : kCounters) {
      // Added in 64 bits so that an overflow shows: 4294967295 + 1 gives 4294967296 and is caught
      // below, where 32 bits would wrap to 0.
      const std::uint64_t sum =
          std::uint64_t{stored.*counter.in_economy} + std::uint64_t{reward.*counter.in_reward};
      if (sum > std::numeric_limits<std::uint32_t>::max()) {
        // The throw also undoes the claim row inserted above, so the mission stays claimable once
        // the balance has room.
        throw StoreError(std::string("reward would take ") + counter.name + " past 2^32-1");
      }
      paid.*counter.in_economy = static_cast<std::uint32_t>(sum);
    }
    WriteEconomy(c, user, stored, paid, "mission:" + std::string(mission), now);
    // Without this the reward would count twice. Say 100 coins are stored and 50 paid: the client
    // then uploads 150, and against the old base of 100 WithChange would give 150 + 150 - 100 =
    // 200.
    SetSessionBase(c, session_hash, paid);
    return ClaimOutcome{true, paid};
  });
}

std::vector<MissionClaim> SqlStore::ListClaims(UserId user) {
  return Transact(TxMode::kSingleRead, "ListClaims", [&](SqlConnection& c) {
    // Rows arrive ordered by mission, then step; a player without claims gets an empty list.
    const auto rows = c.Run(sql::kListClaims, {user});
    std::vector<MissionClaim> claims;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      claims.push_back(
          {rows.Text(r, 0), static_cast<std::int32_t>(rows.Int(r, 1)), rows.Int(r, 2)});
    }
    return claims;
  });
}

}  // namespace prismdrop::server
