// OpenStore: picks the backend from the storage address and opens it.
#include <filesystem>
#include <memory>
#include <string>

#include "server/storage/pg_connection.h"
#include "server/storage/schema.h"
#include "server/storage/sql_store.h"
#include "server/storage/sqlite_connection.h"
#include "server/storage/store.h"

namespace prismdrop::server {
namespace {

// Chooses a storage backend by the prefix of the address and builds an SqlStore around it.
// OpenStore passes the address to OpenSqlite or OpenPostgres, and each supplies a function that
// makes connections and a migration function for its dialect. Any other address ends in a
// StoreError.
constexpr std::string_view kSqlitePrefix = "sqlite:";

SqlStore::Migrate MigrationFor(Dialect dialect, const StoreOptions& options) {
  // The hasher is copied into the function, so the function does not depend on the caller's
  // options staying alive.
  return [dialect, hasher = options.platform_id_hash](SqlConnection& connection, UnixMicros now) {
    ApplyMigrations(connection, dialect, now, hasher);
  };
}

std::unique_ptr<Store> OpenSqlite(std::string path, const StoreOptions& options) {
  if (path.empty()) throw StoreError("storage: 'sqlite:' needs a file path, e.g. sqlite:game.db");
  unsigned connections = options.max_connections;
  if (path == ":memory:") {
    connections = 1;  // every connection to ":memory:" would be a database of its own
  } else {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A bare name such as game.db has an empty parent and needs no folder, while data/game.db
    // creates data first. An existing folder is not an error.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (error) {
      throw StoreError("storage: cannot create the folder '" + parent.string() +
                       "': " + error.message());
    }
  }
  // The caller's options are const, so the connection limit is changed in a copy.
  StoreOptions sqlite_options = options;
  sqlite_options.max_connections = connections;
  // The path is captured by value because this function's parameter is gone by the time the store
  // may ask for another connection.
  return std::make_unique<SqlStore>([path] { return std::make_unique<SqliteConnection>(path); },
                                    sqlite_options, MigrationFor(Dialect::kSqlite, options),
                                    /*group_commit=*/true);
}

std::unique_ptr<Store> OpenPostgres(std::string uri, const StoreOptions& options) {
  PgTimeouts timeouts{options.connect_timeout, options.statement_timeout};
  return std::make_unique<SqlStore>(
      [uri, timeouts] { return std::make_unique<PgConnection>(uri, timeouts); }, options,
      MigrationFor(Dialect::kPostgres, options));
}

}  // namespace

std::unique_ptr<Store> OpenStore(std::string_view address, const StoreOptions& options) {
  if (address.starts_with(kSqlitePrefix)) {
    // Only the part after the prefix is passed on: sqlite:data/game.db gives data/game.db, and a
    // bare sqlite: gives an empty path, which OpenSqlite refuses.
    return OpenSqlite(std::string(address.substr(kSqlitePrefix.size())), options);
  }
  if (address.starts_with("postgresql://") || address.starts_with("postgres://")) {
    // The address keeps its scheme here, since libpq expects the complete URI.
    return OpenPostgres(std::string(address), options);
  }
  // Only the scheme is echoed: the rest of an address may hold a password.
  const std::string_view scheme = address.substr(0, address.find(':'));
  throw StoreError("storage: unknown storage address (scheme '" +
                   std::string(scheme.substr(0, 32)) + "'); use sqlite:PATH or postgresql://...");
}

}  // namespace prismdrop::server
