// Storage addresses for the server suites.
#include "server/testing/backends.h"

#include "server/storage/testing/pg_fixture.h"

namespace prismdrop::server::testing {

// Chooses where a suite's data lives: a new database on the shared PostgreSQL server, or, for any
// other name, a SQLite path in a folder this object owns.
BackendStorage::BackendStorage(const std::string& backend) {
  if (backend == kPostgresql) {
    address_ = PgServer::Shared().CreateDatabase();
    return;
  }
  folder_ = std::make_unique<TempDir>();
  address_ = "sqlite:" + folder_->path() + "/server.sqlite";
}

}  // namespace prismdrop::server::testing
