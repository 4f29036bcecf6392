// Every SQL statement the store runs, as prepared statements with $N parameters. Each has a
// stable id (its slot in a connection's statement cache); a statement whose SQLite form differs
// carries it separately.
#pragma once

#include "server/storage/sql_connection.h"

namespace prismdrop::server::sql {

#define PRISMDROP_USER_COLUMNS \
  "id, display_name, COALESCE(google_id, ''), COALESCE(account, ''), password_hash, created_at"
#define PRISMDROP_ECONOMY_COLUMNS "coin_a, coin_b, item_a, item_b, item_c, item_d, item_e"
#define PRISMDROP_BASE_COLUMNS \
  "base_coin_a, base_coin_b, base_item_a, base_item_b, base_item_c, base_item_d, base_item_e"

using Statement = SqlStatement;

// ---- users ----
inline constexpr Statement kInsertGoogleUser{
    0, "INSERT INTO users (display_name, google_id, created_at, " PRISMDROP_ECONOMY_COLUMNS
       ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (google_id) DO NOTHING "
       "RETURNING id"};
inline constexpr Statement kInsertAccountUser{
    1,
    "INSERT INTO users (display_name, account, password_hash, "
    "created_at, " PRISMDROP_ECONOMY_COLUMNS
    ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) ON CONFLICT (account) DO NOTHING "
    "RETURNING id"};
inline constexpr Statement kUserById{2,
                                     "SELECT " PRISMDROP_USER_COLUMNS " FROM users WHERE id = $1"};
inline constexpr Statement kUserByGoogleId{
    3, "SELECT " PRISMDROP_USER_COLUMNS " FROM users WHERE google_id = $1"};
inline constexpr Statement kUserByAccount{
    4, "SELECT " PRISMDROP_USER_COLUMNS " FROM users WHERE account = $1"};
// The counters of a user's row; the write form locks the row until the transaction ends, which
// serialises every read-modify-write of one player.
inline constexpr Statement kLockUser{
    5,
    "SELECT star_total, stages_cleared, star_total_at, " PRISMDROP_ECONOMY_COLUMNS
    " FROM users WHERE id = $1 FOR UPDATE",
    "SELECT star_total, stages_cleared, star_total_at, " PRISMDROP_ECONOMY_COLUMNS
    " FROM users WHERE id = $1"};
inline constexpr Statement kReadUser{
    6, "SELECT star_total, stages_cleared, star_total_at, " PRISMDROP_ECONOMY_COLUMNS
       " FROM users WHERE id = $1"};

// ---- sessions ----
// A new session's base is the player's record as it is now.
inline constexpr Statement kInsertSession{
    7, "INSERT INTO sessions (token_hash, user_id, expires_at, " PRISMDROP_BASE_COLUMNS
       ") SELECT $1, id, $3, " PRISMDROP_ECONOMY_COLUMNS " FROM users WHERE id = $2"};
inline constexpr Statement kFindSession{
    8, "SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > $2"};
inline constexpr Statement kDeleteExpiredSessions{9, "DELETE FROM sessions WHERE expires_at <= $1"};

// ---- stages and ranking ----
inline constexpr Statement kSelectStage{
    10, "SELECT best_score, best_stars FROM stages WHERE user_id = $1 AND stage = $2"};
inline constexpr Statement kUpsertStage{
    11,
    "INSERT INTO stages (user_id, stage, best_score, best_stars) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (user_id, stage) DO UPDATE SET best_score = excluded.best_score, "
    "best_stars = excluded.best_stars"};
inline constexpr Statement kListStages{
    12, "SELECT stage, best_score, best_stars FROM stages WHERE user_id = $1 ORDER BY stage"};
inline constexpr Statement kUpdateProgress{
    13, "UPDATE users SET star_total = $2, stages_cleared = $3, star_total_at = $4 WHERE id = $1"};
inline constexpr Statement kAddToBucket{
    14,
    "INSERT INTO rank_buckets (star_total, players) VALUES ($1, $2) ON CONFLICT (star_total) "
    "DO UPDATE SET players = rank_buckets.players + excluded.players"};
inline constexpr Statement kAddToBlock{
    15,
    "INSERT INTO rank_blocks (block, players) VALUES ($1, $2) ON CONFLICT (block) "
    "DO UPDATE SET players = rank_blocks.players + excluded.players"};
inline constexpr Statement kTopRanked{
    16,
    "SELECT id, display_name, star_total FROM users WHERE star_total > 0 "
    "ORDER BY star_total DESC, star_total_at, id LIMIT $1"};
// The viewer's total, name, rank and the number of ranked players. The rank is the players in
// higher blocks, in higher totals of the viewer's block and with the same total reached earlier
// (or at the same time by a lower id); $2 is the number of totals per block.
inline constexpr Statement kViewerRank{
    17,
    "SELECT u.star_total, u.display_name, "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_blocks), "
    "CASE WHEN u.star_total = 0 THEN 0 ELSE "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_blocks WHERE block > u.star_total / $2) + "
    "(SELECT COALESCE(SUM(players), 0) FROM rank_buckets WHERE star_total > u.star_total "
    "AND star_total < (u.star_total / $2 + 1) * $2) + "
    "(SELECT COUNT(*) FROM users o WHERE o.star_total > 0 AND o.star_total = u.star_total AND "
    "(o.star_total_at, o.id) < (u.star_total_at, u.id)) "
    "END FROM users u WHERE u.id = $1"};

// ---- economy ----
inline constexpr Statement kUpdateEconomy{
    18,
    "UPDATE users SET coin_a = $2, coin_b = $3, item_a = $4, item_b = $5, item_c = $6, "
    "item_d = $7, item_e = $8 WHERE id = $1"};
inline constexpr Statement kInsertLedger{
    19,
    "INSERT INTO ledger (user_id, counter, reason, delta, balance_after, at) "
    "VALUES ($1, $2, $3, $4, $5, $6)"};
inline constexpr Statement kListLedger{
    20,
    "SELECT id, counter, reason, delta, balance_after, at FROM ledger WHERE user_id = $1 "
    "ORDER BY id"};

// ---- achievements, login days, friends, claims ----
inline constexpr Statement kUpsertAchievement{
    21,
    "INSERT INTO achievements (user_id, achievement_id, done, updated_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (user_id, achievement_id) DO UPDATE SET done = excluded.done, "
    "updated_at = excluded.updated_at"};
inline constexpr Statement kListAchievements{
    22,
    "SELECT achievement_id, done, updated_at FROM achievements WHERE user_id = $1 "
    "ORDER BY achievement_id"};
inline constexpr Statement kInsertLoginDay{
    23, "INSERT INTO login_days (user_id, day) VALUES ($1, $2) ON CONFLICT DO NOTHING"};
inline constexpr Statement kListLoginDays{
    24, "SELECT day FROM login_days WHERE user_id = $1 ORDER BY day"};
inline constexpr Statement kInsertFriend{
    25,
    "INSERT INTO invited_friends (user_id, friend_id, invited_at) VALUES ($1, $2, $3) "
    "ON CONFLICT DO NOTHING"};
inline constexpr Statement kCountFriends{26,
                                         "SELECT COUNT(*) FROM invited_friends WHERE user_id = $1"};
inline constexpr Statement kInsertClaim{
    27,
    "INSERT INTO mission_claims (user_id, mission, step, claimed_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT DO NOTHING"};
inline constexpr Statement kListClaims{
    28,
    "SELECT mission, step, claimed_at FROM mission_claims WHERE user_id = $1 "
    "ORDER BY mission, step"};

// ---- schema version ----
inline constexpr Statement kReadSchemaVersion{
    29, "SELECT COALESCE(MAX(version), 0) FROM schema_version"};
inline constexpr Statement kWriteSchemaVersion{
    30, "INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)"};

// ---- group commit: one savepoint per caller's work ----
inline constexpr Statement kSavepoint{31, "SAVEPOINT work"};
inline constexpr Statement kRollbackToSavepoint{32, "ROLLBACK TO SAVEPOINT work"};
inline constexpr Statement kReleaseSavepoint{33, "RELEASE SAVEPOINT work"};

// ---- session cap, health and the platform id migration (ids from 60 on) ----
// Keeps the player's `$2` newest sessions (the id grows with every new session): deletes the
// one just older than those and every older one. Both halves walk the (user_id, id) index; with
// `$2` sessions or fewer the inner query finds no row and nothing is deleted.
inline constexpr Statement kTrimSessions{
    60,
    "DELETE FROM sessions WHERE user_id = $1 AND id <= "
    "(SELECT id FROM sessions WHERE user_id = $1 ORDER BY id DESC LIMIT 1 OFFSET $2)"};
inline constexpr Statement kCountLiveSessions{
    61, "SELECT COUNT(*) FROM sessions WHERE expires_at > $1"};
inline constexpr Statement kPing{62, "SELECT 1"};
inline constexpr Statement kListGoogleIds{
    63, "SELECT id, google_id FROM users WHERE google_id IS NOT NULL ORDER BY id"};
inline constexpr Statement kSetGoogleId{64, "UPDATE users SET google_id = $2 WHERE id = $1"};
inline constexpr Statement kListFriendIds{
    65, "SELECT user_id, friend_id FROM invited_friends ORDER BY user_id, friend_id"};
inline constexpr Statement kSetFriendId{
    66, "UPDATE invited_friends SET friend_id = $3 WHERE user_id = $1 AND friend_id = $2"};

// ---- the record last sent to a session ----
// The session's user and base counters (NULL for a session made before bases were kept).
inline constexpr Statement kSessionBase{
    34, "SELECT user_id, " PRISMDROP_BASE_COLUMNS " FROM sessions WHERE token_hash = $1"};
inline constexpr Statement kSetSessionBase{
    35,
    "UPDATE sessions SET base_coin_a = $2, base_coin_b = $3, base_item_a = $4, base_item_b = $5, "
    "base_item_c = $6, base_item_d = $7, base_item_e = $8 WHERE token_hash = $1"};

// ---- the ids of changes already applied (ids from 70 on) ----
inline constexpr Statement kFindAppliedChange{
    70, "SELECT 1 FROM applied_changes WHERE user_id = $1 AND change_id = $2"};
inline constexpr Statement kInsertAppliedChange{
    71, "INSERT INTO applied_changes (user_id, change_id, applied_at) VALUES ($1, $2, $3)"};
inline constexpr Statement kDeleteAppliedChangesBefore{
    72, "DELETE FROM applied_changes WHERE applied_at < $1"};

#undef PRISMDROP_BASE_COLUMNS
#undef PRISMDROP_USER_COLUMNS
#undef PRISMDROP_ECONOMY_COLUMNS

}  // namespace prismdrop::server::sql
