// Reading store records out of SQL rows and the per-counter view of the economy record, shared
// by the SqlStore's source files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/storage/sql_connection.h"
#include "server/storage/store.h"

namespace prismdrop::server {

// A user's counters as locked or read by sql::kLockUser / sql::kReadUser.
struct UserCounters {
  Progress progress;
  Economy economy;
};

// Reads the counters of `user` (locking its row in a write transaction on PostgreSQL); throws
// StoreError("unknown user N") when there is no such user.
UserCounters LockUser(SqlConnection& connection, UserId user);
UserCounters ReadUser(SqlConnection& connection, UserId user);

// Row of a users SELECT with the user columns, in their order.
User UserFromRow(const SqlResult& result, std::size_t row);

// The seven economy counters by name, in ledger order.
struct Counter {
  const char* name;
  std::uint32_t Economy::*in_economy;
  std::uint32_t Reward::*in_reward;
};
inline constexpr std::array<Counter, 7> kCounters{{
    {"coin_a", &Economy::coin_a, &Reward::coin_a},
    {"coin_b", &Economy::coin_b, &Reward::coin_b},
    {"item_a", &Economy::item_a, &Reward::item_a},
    {"item_b", &Economy::item_b, &Reward::item_b},
    {"item_c", &Economy::item_c, &Reward::item_c},
    {"item_d", &Economy::item_d, &Reward::item_d},
    {"item_e", &Economy::item_e, &Reward::item_e},
}};

// Stores `after` as the user's economy record and writes one ledger entry per counter that
// differs from `before`. Writes nothing when they are equal.
void WriteEconomy(SqlConnection& connection, UserId user, const Economy& before,
                  const Economy& after, std::string_view reason, UnixMicros now);

// The base of a session (the record last sent to it): empty when the hash is empty or unknown,
// the session is not `user`'s (when given), or it was made before bases were kept.
std::optional<Economy> SessionBase(SqlConnection& connection, std::string_view session_hash,
                                   std::optional<UserId> user);
// Sets a session's base; does nothing for an empty hash.
void SetSessionBase(SqlConnection& connection, std::string_view session_hash, const Economy& base);
// `stored` changed by `uploaded` minus `base`, counter by counter; empty when a counter would
// leave 0 ... 2^32-1.
std::optional<Economy> WithChange(const Economy& stored, const Economy& base,
                                  const Economy& uploaded);

// Whether the user's changes hold `change` already (never for kNoChange), and keeping a new one
// (nothing for kNoChange). The caller holds the user's row locked, so two sends of one change
// are judged one after the other. Ids are stored as the signed 64-bit value of the same bits.
bool AppliedBefore(SqlConnection& connection, UserId user, ChangeId change);
void KeepChange(SqlConnection& connection, UserId user, ChangeId change, UnixMicros now);

// Reads an unsigned 32-bit counter; a value outside the range means corrupted data.
std::uint32_t Counter32(const SqlResult& result, std::size_t row, std::size_t column);

}  // namespace prismdrop::server
