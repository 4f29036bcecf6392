// The versioned database schema of both backends and the migration runner applied at open.
#pragma once

#include "server/storage/sql_connection.h"

namespace prismdrop::server {

enum class Dialect { kSqlite, kPostgres };

// The schema version this build writes and understands.
int LatestSchemaVersion();

// Brings the database to the latest version, one migration per transaction, recording each in
// schema_version. Safe when several processes open the same database at once. Throws StoreError
// when the database was written by a newer version.
void ApplyMigrations(SqlConnection& connection, Dialect dialect, UnixMicros now);

}  // namespace prismdrop::server
