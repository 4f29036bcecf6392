// The SQLite driver. Every statement is prepared once per connection and reused; writes take the
// database's write lock at BEGIN (IMMEDIATE) so that two writers never deadlock on an upgrade.
#include "server/storage/sqlite_connection.h"

#include <sqlite3.h>

namespace prismdrop::server {
namespace {

// How long a connection waits for another connection's write lock before giving up (ms).
constexpr int kBusyTimeoutMs = 5000;

bool IsRetryable(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Which result codes retrying cannot mend.
StoreFault FaultOf(int code) {
  switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StoreFault::kCorrupt;
    case SQLITE_READONLY:
      return StoreFault::kReadOnly;
    case SQLITE_FULL:
      return StoreFault::kDiskFull;
    default:
      return StoreFault::kUnavailable;
  }
}

// Statements are written with $N parameters; SQLite's numbered form is ?N.
std::string ToSqliteParameters(const char* text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '$') c = '?';
  }
  return out;
}

// SQLite keeps memory statistics by default, behind one mutex for the whole process that every
// allocation of every connection takes. Nothing here reads them, so they are turned off before
// the library starts (a process that started it already keeps its setting).
void TurnOffMemoryStatistics() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
  TurnOffMemoryStatistics();
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open SQLite database '" + path + "': " + message, FaultOf(rc));
  }
  try {
    // SQLite opens a file it may not write read-only without saying so; every write would then
    // fail, so such a file is refused at open.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      throw StoreError("SQLite database '" + path + "' is read-only");
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    SqlResult mode = Run({-1, "PRAGMA journal_mode = WAL"}, {});
    if (path != ":memory:" && (mode.empty() || mode.Text(0, 0) != "wal")) {
      throw StoreError("SQLite database '" + path + "' cannot use WAL mode");
    }
    Execute("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  for (sqlite3_stmt* statement : {begin_write_, begin_read_, commit_}) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void SqliteConnection::Fail(int code, std::string_view what) {
  std::string message = std::string(what) + ": " + sqlite3_errmsg(db_);
  if (IsRetryable(code)) throw SqlRetryable(message);
  throw StoreError(message, FaultOf(code));
}

void SqliteConnection::Begin(TxMode mode) {
  // A single statement in autocommit mode reads one snapshot by itself; skipping BEGIN and
  // COMMIT saves two statements per read.
  if (mode == TxMode::kSingleRead) return;
  if (mode == TxMode::kWrite) {
    StepOwn(begin_write_, "BEGIN IMMEDIATE");
  } else {
    StepOwn(begin_read_, "BEGIN DEFERRED");
  }
}

void SqliteConnection::Commit() {
  if (sqlite3_get_autocommit(db_)) return;  // a single read: nothing open
  StepOwn(commit_, "COMMIT");
}

void SqliteConnection::StepOwn(sqlite3_stmt*& slot, const char* text) {
  if (!slot) {
    const int rc = sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
    if (rc != SQLITE_OK) Fail(rc, std::string("cannot prepare '") + text + "'");
  }
  const int rc = sqlite3_step(slot);
  sqlite3_reset(slot);
  if (rc != SQLITE_DONE) Fail(rc, text);
}

void SqliteConnection::Rollback() noexcept {
  if (sqlite3_get_autocommit(db_)) return;  // nothing open (or SQLite already rolled back)
  if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) healthy_ = false;
}

sqlite3_stmt* SqliteConnection::Prepared(const SqlStatement& statement) {
  const bool cached = statement.id >= 0;
  if (cached && static_cast<std::size_t>(statement.id) < statements_.size() &&
      statements_[static_cast<std::size_t>(statement.id)]) {
    return statements_[static_cast<std::size_t>(statement.id)];
  }
  const std::string text =
      ToSqliteParameters(statement.sqlite_text ? statement.sqlite_text : statement.text);
  sqlite3_stmt* prepared = nullptr;
  const int rc = sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()),
                                    cached ? SQLITE_PREPARE_PERSISTENT : 0, &prepared, nullptr);
  if (rc != SQLITE_OK) Fail(rc, "cannot prepare '" + text + "'");
  if (cached) {
    if (static_cast<std::size_t>(statement.id) >= statements_.size()) {
      statements_.resize(static_cast<std::size_t>(statement.id) + 1, nullptr);
    }
    statements_[static_cast<std::size_t>(statement.id)] = prepared;
  }
  return prepared;
}

SqlResult SqliteConnection::Run(const SqlStatement& statement,
                                std::initializer_list<SqlParam> params) {
  sqlite3_stmt* prepared = Prepared(statement);
  // One-off statements (id < 0) are finalised on the way out; cached ones are reset for reuse.
  struct Finish {
    sqlite3_stmt* statement;
    bool cached;
    ~Finish() {
      if (cached) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      } else {
        sqlite3_finalize(statement);
      }
    }
  } finish{prepared, statement.id >= 0};

  int index = 1;
  for (const SqlParam& param : params) {
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&param)) {
      rc = sqlite3_bind_int64(prepared, index, *number);
    } else if (const auto* text = std::get_if<std::string_view>(&param)) {
      CheckStorableText(*text);
      rc = sqlite3_bind_text64(prepared, index, text->data(), text->size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(prepared, index);
    }
    if (rc != SQLITE_OK) Fail(rc, "cannot bind a parameter");
    ++index;
  }

  SqlResult result;
  const int columns = sqlite3_column_count(prepared);
  for (;;) {
    const int rc = sqlite3_step(prepared);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(rc, "statement failed");
    auto& row = result.rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(prepared, c) == SQLITE_NULL) {
        row.emplace_back();
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, c));
        row.emplace_back(
            std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(prepared, c))));
      }
    }
  }
  if (!sqlite3_stmt_readonly(prepared)) {
    result.affected = static_cast<std::uint64_t>(sqlite3_changes64(db_));
  }
  return result;
}

void SqliteConnection::Execute(std::string_view script) {
  const std::string text(script);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = std::string(error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    if (IsRetryable(rc)) throw SqlRetryable(message);
    throw StoreError(message, FaultOf(rc));
  }
}

}  // namespace prismdrop::server
