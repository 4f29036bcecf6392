// The PostgreSQL driver: one libpq connection, with the store's statements prepared on it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "server/storage/sql_connection.h"

struct pg_conn;
struct pg_result;

namespace prismdrop::server {

// How long connecting and one statement may take; zero leaves libpq's and the server's own.
struct PgTimeouts {
  std::chrono::seconds connect{0};
  std::chrono::seconds statement{0};
};

class PgConnection final : public SqlConnection {
 public:
  // Connects with a libpq connection URI; throws StoreError when that fails.
  explicit PgConnection(const std::string& uri, PgTimeouts timeouts = {});
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  void Begin(TxMode mode) override;
  void Commit() override;
  void Rollback() noexcept override;
  SqlResult Run(const SqlStatement& statement, std::initializer_list<SqlParam> params) override;
  void Execute(std::string_view script) override;
  void LockForMigration() override;
  bool Healthy() const override;

 private:
  void Prepare(const SqlStatement& statement);
  // Throws for a failed result (freeing it); returns it otherwise.
  pg_result* Check(pg_result* result, std::string_view what);

  pg_conn* conn_ = nullptr;
  std::vector<bool> prepared_;  // by statement id
};

}  // namespace prismdrop::server
