// The small SQL driver interface both storage backends implement (SQLite and PostgreSQL), so that
// the store's operations are written once over prepared statements.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/storage/store.h"

namespace prismdrop::server {

// A statement parameter: SQL NULL, an integer or a text.
using SqlParam = std::variant<std::monostate, std::int64_t, std::string_view>;

// A parameter for a text that is stored as NULL when empty (optional unique keys).
inline SqlParam TextOrNull(std::string_view text) {
  if (text.empty()) return std::monostate{};
  return text;
}

// Both databases store the same texts: valid UTF-8 without NUL characters. Throws StoreError
// otherwise; drivers call it for every text parameter.
void CheckStorableText(std::string_view text);

// The rows of one statement, every cell as text (NULL as empty optional), and for writes the
// number of rows changed.
class SqlResult {
 public:
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::uint64_t affected = 0;

  bool empty() const { return rows.empty(); }
  std::size_t size() const { return rows.size(); }
  // Reads a cell as an integer; a NULL or malformed cell throws StoreError.
  std::int64_t Int(std::size_t row, std::size_t column) const;
  // Reads a cell as text; NULL reads as empty.
  std::string Text(std::size_t row, std::size_t column) const;
};

// One prepared statement: a stable id (its slot in each connection's cache) and its text, with
// parameters written $1, $2 ... in both dialects, plus the SQLite form where it differs.
struct SqlStatement {
  int id;
  const char* text;
  const char* sqlite_text = nullptr;
};

enum class TxMode {
  kWrite,       // serialised with other writers of the same rows (SQLite: BEGIN IMMEDIATE)
  kRead,        // a consistent snapshot for several reads
  kSingleRead,  // one read statement, consistent by itself: run without BEGIN and COMMIT
};

// Thrown by a driver for a failure that is safe to retry from the start of the transaction
// (serialization failure, deadlock, a stale snapshot).
class SqlRetryable : public StoreError {
 public:
  using StoreError::StoreError;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual void Begin(TxMode mode) = 0;
  virtual void Commit() = 0;
  // Never throws; a connection that cannot roll back reports itself broken.
  virtual void Rollback() noexcept = 0;
  // Runs a prepared statement (prepared on first use and kept for the connection's life).
  virtual SqlResult Run(const SqlStatement& statement, std::initializer_list<SqlParam> params) = 0;
  // Runs one or more statements without parameters (schema scripts only).
  virtual void Execute(std::string_view script) = 0;
  // Takes the lock that serialises schema migrations between processes, for the current
  // transaction (a no-op where a write transaction already excludes others).
  virtual void LockForMigration() = 0;
  // False once the connection failed in a way that makes it unusable.
  virtual bool Healthy() const = 0;
};

}  // namespace prismdrop::server
