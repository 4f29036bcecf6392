// The SQLite driver: one connection to one database file in WAL mode with synchronous=FULL.
#pragma once

#include <string>
#include <vector>

#include "server/storage/sql_connection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace prismdrop::server {

class SqliteConnection final : public SqlConnection {
 public:
  // Opens (creating if needed) the file at `path`; throws StoreError when that fails or the file
  // can only be read.
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void Begin(TxMode mode) override;
  void Commit() override;
  void Rollback() noexcept override;
  SqlResult Run(const SqlStatement& statement, std::initializer_list<SqlParam> params) override;
  void Execute(std::string_view script) override;
  void LockForMigration() override {}  // BEGIN IMMEDIATE already excludes other writers
  bool Healthy() const override { return healthy_; }

 private:
  sqlite3_stmt* Prepared(const SqlStatement& statement);
  // Runs one of the driver's own transaction statements, prepared on first use into `slot`.
  void StepOwn(sqlite3_stmt*& slot, const char* text);
  [[noreturn]] void Fail(int code, std::string_view what);

  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;  // by statement id
  // BEGIN IMMEDIATE, BEGIN DEFERRED and COMMIT run once or twice per transaction: prepared once.
  sqlite3_stmt* begin_write_ = nullptr;
  sqlite3_stmt* begin_read_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  bool healthy_ = true;
};

}  // namespace prismdrop::server
