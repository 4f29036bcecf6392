// The storage backends the server suites run against: a SQLite file in a temporary folder and a
// fresh database on the test program's private PostgreSQL server.
#pragma once

#include <memory>
#include <string>

#include "server/testing/server_harness.h"

namespace prismdrop::server::testing {

inline constexpr const char* kSqlite = "sqlite";
inline constexpr const char* kPostgresql = "postgresql";

// A storage address for `backend` that lives as long as the returned object.
class BackendStorage {
 public:
  explicit BackendStorage(const std::string& backend);
  const std::string& address() const { return address_; }

 private:
  std::unique_ptr<TempDir> folder_;
  std::string address_;
};

}  // namespace prismdrop::server::testing
