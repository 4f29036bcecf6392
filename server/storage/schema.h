// The versioned database schema of both backends and the migration runner applied at open.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/storage/sql_connection.h"

namespace prismdrop::server {

enum class Dialect { kSqlite, kPostgres };

// The schema version this build writes and understands.
int LatestSchemaVersion();

// Turns a plain platform id into its stored form (the migration to hashed ids needs it).
using PlatformIdHasher = std::function<std::string(std::string_view id)>;

// Brings the database to `target` (the latest version by default), one migration per
// transaction, recording each in schema_version. Safe when several processes open the same
// database at once. Throws StoreError when the database was written by a newer version, or when
// plain platform ids are to be hashed and `hasher` is empty.
void ApplyMigrations(SqlConnection& connection, Dialect dialect, UnixMicros now,
                     const PlatformIdHasher& hasher = {}, int target = 0);

}  // namespace prismdrop::server
