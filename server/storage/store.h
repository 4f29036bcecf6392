// The game server's storage interface: players, sessions, stage results, ranking, the economy
// record with its ledger, achievements, login days, mission claims and invited friends.
//
// Plain C++ types only; the services layer maps them to and from the wire messages. Every
// operation is one transaction. Times are supplied by the caller (microseconds since the Unix
// epoch, UTC) so that the services own the clock and tests can fix it. Calendar days are supplied
// as day numbers (days since 1970-01-01 in the server's configured time zone), also by the caller.
//
// A Store is safe to use from many threads at once. Operations report failures (the database
// cannot be reached, a constraint the caller should have checked, an unknown user) by throwing
// StoreError whose message starts "storage: <operation>: "; nothing is changed then. A
// serialization failure or deadlock between concurrent writers is retried inside the backend and
// never reaches the caller. Every operation that needs the player's record (all writes,
// GetProgress, GetEconomy, GetRanking) throws for an unknown user; the List and Count reads
// answer empty. Texts must be valid UTF-8 without NUL characters, and keys (ids, hashes,
// mission names, reasons) non-empty; both backends refuse anything else the same way.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace prismdrop::server {

using UserId = std::int64_t;
using UnixMicros = std::int64_t;  // microseconds since 1970-01-01T00:00:00Z
using DayNumber = std::int32_t;   // days since 1970-01-01 in the server's time zone

// What kind of storage failure an error is: whether trying again later may mend it.
enum class StoreFault {
  kUnavailable,  // the database cannot be reached, is busy or timed out: try again later
  kCorrupt,      // the database file or an index is damaged
  kReadOnly,     // the database cannot be written (read-only file or server)
  kDiskFull,     // no space left for the database
};

// The cause of a fault for log lines: "unavailable", "corruption", "read-only", "disk full".
const char* StoreFaultName(StoreFault fault);

// Any storage failure. The message names the operation and the cause.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what, StoreFault fault = StoreFault::kUnavailable)
      : std::runtime_error(what), fault_(fault) {}
  StoreFault fault() const { return fault_; }

 private:
  StoreFault fault_;
};

// What a store has done since it opened, for the metrics page.
struct StoreStats {
  std::uint64_t transactions = 0;  // committed or answered, each counted once
  std::uint64_t retries = 0;       // attempts run again after a serialization failure
  std::uint64_t failures = 0;      // transactions that ended in a StoreError
};

// ---- players ----------------------------------------------------------------------------------

struct User {
  UserId id = 0;
  std::string display_name;   // "Player" and a short number, chosen by the store at creation
  std::string google_id;      // the stored (hashed) Google id; empty for other players
  std::string account;        // empty unless the player signed up with an account
  std::string password_hash;  // the caller's slow salted hash; empty for Google players
  UnixMicros created_at = 0;
};

// The economy record: the counters of the game's GameInfo message except play_count, which is
// the server's own star total (see Progress).
struct Economy {
  std::uint32_t coin_a = 0;  // gems
  std::uint32_t coin_b = 0;
  std::uint32_t item_a = 0;  // colour bombs
  std::uint32_t item_b = 0;  // striped pieces
  std::uint32_t item_c = 0;  // packages
  std::uint32_t item_d = 0;
  std::uint32_t item_e = 0;
  friend bool operator==(const Economy&, const Economy&) = default;
};

struct CreatedUser {
  User user;
  bool created = false;  // false when the user already existed (the existing record is returned)
};

// ---- stages and ranking -----------------------------------------------------------------------

struct StageRecord {
  std::uint32_t stage = 0;
  std::uint32_t best_score = 0;
  std::uint32_t best_stars = 0;
  friend bool operator==(const StageRecord&, const StageRecord&) = default;
};

// What the player has achieved on the map, kept in step with the stage records.
struct Progress {
  std::uint32_t star_total = 0;      // sum of the best stars over every stage
  std::uint32_t stages_cleared = 0;  // stages with at least one star
  UnixMicros star_total_at = 0;      // when star_total last rose (0 while it is 0)
};

struct StageOutcome {
  StageRecord best;  // the stage's record after this result
  Progress progress;
  bool improved = false;  // the result raised the stage's best stars or best score
  bool repeated = false;  // its change id was applied before: nothing was done
};

// A client's id of one change it may send more than once (a queued result or boost use, sent
// again after a lost reply); kNoChange for a change sent without one, applied as it comes.
using ChangeId = std::uint64_t;
inline constexpr ChangeId kNoChange = 0;

struct RankEntry {
  UserId user = 0;
  std::string display_name;
  std::uint32_t star_total = 0;
  std::uint32_t rank = 0;  // 0 for the leader; ties go to whoever reached the total first
};

struct Ranking {
  std::vector<RankEntry> top;        // at most the requested count, best first
  std::optional<RankEntry> own;      // the viewer's entry; empty while the viewer has no stars
  std::uint64_t ranked_players = 0;  // players with at least one star
};

// ---- economy ledger, achievements, missions ---------------------------------------------------

// One change of one counter of the economy record, written in the same transaction as the change.
struct LedgerEntry {
  std::int64_t id = 0;  // increasing in the order the changes were made
  UserId user = 0;
  std::string counter;  // "coin_a", "coin_b", "item_a" ... "item_e"
  std::string reason;   // the caller's reason, e.g. "update_user_data", "mission:star_pass"
  std::int64_t delta = 0;
  std::int64_t balance_after = 0;
  UnixMicros at = 0;
};

// Decides inside the economy transaction whether an upload may change the record the session was
// last sent into the uploaded one. It may run more than once when the backend retries, so it
// must only compare its inputs.
using EconomyRule = std::function<bool(const Economy& base, const Economy& uploaded)>;

struct EconomyUpdate {
  bool applied = false;   // false when refused; nothing was changed then
  Economy record;         // the stored record after the call
  bool repeated = false;  // its change id was applied before: nothing was changed, applied true
};

struct AchievementRecord {
  std::int32_t id = 0;
  bool done = false;
  UnixMicros updated_at = 0;
  friend bool operator==(const AchievementRecord&, const AchievementRecord&) = default;
};

// A reward paid by a mission claim: amounts added to the economy record.
struct Reward {
  std::uint32_t coin_a = 0;
  std::uint32_t coin_b = 0;
  std::uint32_t item_a = 0;
  std::uint32_t item_b = 0;
  std::uint32_t item_c = 0;
  std::uint32_t item_d = 0;
  std::uint32_t item_e = 0;
};

struct MissionClaim {
  std::string mission;  // the caller's mission key, e.g. "star_pass", "daily_login"
  std::int32_t step = 0;
  UnixMicros at = 0;
};

struct ClaimOutcome {
  bool claimed = false;  // true only for the one call that claimed the step
  Economy record;        // the stored record after the call (with the reward when claimed)
};

// ---- the interface ----------------------------------------------------------------------------

class Store {
 public:
  virtual ~Store() = default;
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Players. The google_id and the account are each unique. A new player gets `starting` as its
  // economy record (written to the ledger with reason "starting").
  virtual CreatedUser CreateGoogleUser(std::string_view google_id, const Economy& starting,
                                       UnixMicros now) = 0;
  // Empty when the account name is already taken.
  virtual std::optional<User> CreateAccountUser(std::string_view account,
                                                std::string_view password_hash,
                                                const Economy& starting, UnixMicros now) = 0;
  virtual std::optional<User> FindUserById(UserId id) = 0;
  virtual std::optional<User> FindUserByGoogleId(std::string_view google_id) = 0;
  virtual std::optional<User> FindUserByAccount(std::string_view account) = 0;

  // Sessions, kept by the hash of their token (the token itself is never stored). A player keeps
  // at most StoreOptions::max_sessions_per_user: the oldest beyond them are deleted. A new
  // session's base (see ApplyEconomyUpload) is the player's record at its creation.
  virtual void CreateSession(std::string_view token_hash, UserId user, UnixMicros expires_at) = 0;
  // What a sign-in writes, in one transaction: a session as CreateSession does, and `day` as a
  // login day as RecordLoginDay does. Returns true when the day was new.
  virtual bool SignIn(std::string_view token_hash, UserId user, UnixMicros expires_at,
                      DayNumber day) = 0;
  // The session's user, or empty when the hash is unknown or the session expired at or before now.
  virtual std::optional<UserId> FindSession(std::string_view token_hash, UnixMicros now) = 0;
  // Removes sessions that expired at or before now; returns how many.
  virtual std::uint64_t DeleteExpiredSessions(UnixMicros now) = 0;
  // Sessions that have not expired at now.
  virtual std::uint64_t CountLiveSessions(UnixMicros now) = 0;

  // Reaches the database once; throws StoreError when it cannot.
  virtual void Ping() = 0;
  virtual StoreStats Stats() const = 0;

  // Stage results: keeps the best stars and the best score of each stage separately, and the
  // star total with the time it last rose. A result with a change id the player's changes
  // already hold changes nothing (`repeated`); a new id is kept with the result.
  virtual StageOutcome RecordStageResult(UserId user, std::uint32_t stage, std::uint32_t score,
                                         std::uint32_t stars, UnixMicros now,
                                         ChangeId change = kNoChange) = 0;
  virtual std::vector<StageRecord> ListStages(UserId user) = 0;  // by stage number
  virtual Progress GetProgress(UserId user) = 0;

  // The top `count` players by star total (ties: who reached it first, then the lower id), the
  // viewer's own entry and the number of ranked players, read from one snapshot.
  virtual Ranking GetRanking(UserId viewer, std::uint32_t count) = 0;

  // The economy record.
  virtual Economy GetEconomy(UserId user) = 0;
  // Applies an upload as a change: `uploaded` minus the record last sent to the session of
  // `session_hash` (its base) is added to the stored record, if `rule(base, uploaded)` holds and
  // no counter would leave 0 ... 2^32-1; one transaction with one ledger entry per changed
  // counter. Either way the record in the answer becomes the session's base. A session without
  // a base (or of another user) takes the stored record as its base. An upload with a change id
  // the player's changes already hold is answered applied and `repeated` with the stored record,
  // changing nothing; an applied upload keeps its new id.
  virtual EconomyUpdate ApplyEconomyUpload(UserId user, std::string_view session_hash,
                                           const Economy& uploaded, const EconomyRule& rule,
                                           std::string_view reason, UnixMicros now,
                                           ChangeId change = kNoChange) = 0;
  // Forgets the change ids applied before `before` (a change is sent again within days, not
  // months); returns how many.
  virtual std::uint64_t DeleteAppliedChangesBefore(UnixMicros before) = 0;
  // The record last sent to a session (set at its creation to the player's record), or empty
  // for an unknown session.
  virtual std::optional<Economy> SentRecord(std::string_view session_hash) = 0;
  // Remembers `sent` as the record last sent to the session.
  virtual void RememberSentRecord(std::string_view session_hash, const Economy& sent) = 0;
  // The user's ledger, oldest first.
  virtual std::vector<LedgerEntry> ListLedger(UserId user) = 0;

  // Achievements: done or not, per achievement id. The catalogue is the caller's.
  virtual void SetAchievement(UserId user, std::int32_t achievement, bool done, UnixMicros now) = 0;
  virtual std::vector<AchievementRecord> ListAchievements(UserId user) = 0;  // by id

  // Login days: each calendar day counted once. Returns true when the day was new.
  virtual bool RecordLoginDay(UserId user, DayNumber day) = 0;
  virtual std::vector<DayNumber> ListLoginDays(UserId user) = 0;  // ascending

  // Invited friends: distinct friend ids. Returns the number of distinct friends after the call.
  virtual std::uint32_t AddInvitedFriends(UserId user, const std::vector<std::string>& friend_ids,
                                          UnixMicros now) = 0;
  virtual std::uint32_t CountInvitedFriends(UserId user) = 0;

  // Mission claims. Claims (mission, step) for the user once: the first call records the claim,
  // adds `reward` to the economy record and writes the ledger (reason "mission:" + mission), all
  // in one transaction; every later or concurrent call for the same step returns claimed false
  // and changes nothing. A reward that would take a counter past 2^32-1 throws and claims nothing.
  // The record answered becomes the base of the session of `session_hash` (if it is the user's).
  virtual ClaimOutcome ClaimMission(UserId user, std::string_view session_hash,
                                    std::string_view mission, std::int32_t step,
                                    const Reward& reward, UnixMicros now) = 0;
  virtual std::vector<MissionClaim> ListClaims(UserId user) = 0;  // by mission, then step
};

struct StoreOptions {
  // Most connections a store keeps open at once; callers beyond it wait for a free one.
  unsigned max_connections = 8;
  // Most sessions one player keeps: a new one beyond them deletes the player's oldest (0: none).
  unsigned max_sessions_per_user = 10;
  // PostgreSQL: longest wait for a new connection and longest run of one statement.
  std::chrono::seconds connect_timeout{5};
  std::chrono::seconds statement_timeout{10};
  // The stored form of a platform id, used when a migration turns the plain ids of an older
  // database into hashes. Opening such a database without it throws StoreError.
  std::function<std::string(std::string_view id)> platform_id_hash{};
};

// Opens (creating or migrating as needed) "sqlite:PATH" or "postgresql://..." (also
// "postgres://..."). Throws StoreError for any other address or when the store cannot be opened.
std::unique_ptr<Store> OpenStore(std::string_view address, const StoreOptions& options = {});

}  // namespace prismdrop::server
