// The PostgreSQL driver. Writes run at READ COMMITTED and lock the player's row first, which
// serialises one player's read-modify-write cycles across every server process sharing the
// database; reads that need one snapshot run at REPEATABLE READ. Serialization failures and
// deadlocks surface as SqlRetryable so that the store retries the whole transaction.
#include "server/storage/pg_connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>

namespace prismdrop::server {
namespace {

// Any number will do as long as every process agrees on it.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(5837101)";

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

void IgnoreNotice(void*, const char*) {}

std::string StatementName(int id) {
  return "s" + std::to_string(id);
}

// libpq's messages span lines ("...failed: Connection refused\n\tIs the server running..."):
// one line per log entry, so the lines are joined.
std::string OneLine(std::string message) {
  std::string out;
  bool space = false;
  for (char c : message) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Which SQLSTATEs retrying cannot mend.
StoreFault FaultOf(std::string_view state) {
  if (state == "53100") return StoreFault::kDiskFull;
  if (state == "XX001" || state == "XX002") return StoreFault::kCorrupt;
  if (state == "25006") return StoreFault::kReadOnly;
  return StoreFault::kUnavailable;
}

}  // namespace

PgConnection::PgConnection(const std::string& uri, PgTimeouts timeouts) {
  // The address is expanded first, so the configured connect timeout overrides one it names.
  const std::string connect_timeout = std::to_string(timeouts.connect.count());
  const char* keywords[] = {"dbname", timeouts.connect.count() > 0 ? "connect_timeout" : nullptr,
                            nullptr};
  const char* values[] = {uri.c_str(), connect_timeout.c_str(), nullptr};
  conn_ = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = OneLine(conn_ ? PQerrorMessage(conn_) : "out of memory");
    PQfinish(conn_);
    conn_ = nullptr;
    // The URI may carry a password, so it is not repeated in the message.
    throw StoreError("cannot connect to PostgreSQL: " + message);
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  Execute("SET client_encoding = 'UTF8'");
  if (timeouts.statement.count() > 0) {
    Execute("SET statement_timeout = " + std::to_string(timeouts.statement.count() * 1000));
  }
}

PgConnection::~PgConnection() {
  PQfinish(conn_);
}

bool PgConnection::Healthy() const {
  return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

PGresult* PgConnection::Check(PGresult* raw, std::string_view what) {
  ResultPtr result(raw);
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result.release();
  const std::string message =
      std::string(what) + ": " +
      OneLine(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_));
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  const std::string_view code = state ? state : "";
  if (code == "40001" || code == "40P01") throw SqlRetryable(message);
  throw StoreError(message, FaultOf(code));
}

void PgConnection::Execute(std::string_view script) {
  const std::string text(script);
  PQclear(Check(PQexec(conn_, text.c_str()), "statement failed"));
}

void PgConnection::Begin(TxMode mode) {
  // A single statement outside a transaction block sees one snapshot by itself; skipping BEGIN
  // and COMMIT saves two round trips per read.
  if (mode == TxMode::kSingleRead) return;
  Execute(mode == TxMode::kWrite ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                                 : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void PgConnection::Commit() {
  if (Healthy() && PQtransactionStatus(conn_) == PQTRANS_IDLE) return;  // a single read
  Execute("COMMIT");
}

void PgConnection::Rollback() noexcept {
  if (!Healthy() || PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
  PQclear(PQexec(conn_, "ROLLBACK"));
}

void PgConnection::LockForMigration() {
  Execute(kMigrationLock);
}

void PgConnection::Prepare(const SqlStatement& statement) {
  const auto slot = static_cast<std::size_t>(statement.id);
  if (slot < prepared_.size() && prepared_[slot]) return;
  const std::string name = StatementName(statement.id);
  PQclear(Check(PQprepare(conn_, name.c_str(), statement.text, 0, nullptr),
                "cannot prepare statement " + name));
  if (slot >= prepared_.size()) prepared_.resize(slot + 1, false);
  prepared_[slot] = true;
}

SqlResult PgConnection::Run(const SqlStatement& statement, std::initializer_list<SqlParam> params) {
  if (statement.id < 0) throw StoreError("unprepared statement");
  Prepare(statement);

  std::vector<std::string> texts;
  texts.reserve(params.size());
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const SqlParam& param : params) {
    if (const auto* number = std::get_if<std::int64_t>(&param)) {
      values.push_back(texts.emplace_back(std::to_string(*number)).c_str());
    } else if (const auto* text = std::get_if<std::string_view>(&param)) {
      CheckStorableText(*text);
      values.push_back(texts.emplace_back(*text).c_str());
    } else {
      values.push_back(nullptr);
    }
  }
  const std::string name = StatementName(statement.id);
  ResultPtr result(Check(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()),
                                        values.data(), nullptr, nullptr, 0),
                         "statement " + name + " failed"));

  SqlResult out;
  const int rows = PQntuples(result.get());
  const int columns = PQnfields(result.get());
  out.rows.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    auto& row = out.rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result.get(), r, c)) {
        row.emplace_back();
      } else {
        row.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                     static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
      }
    }
  }
  const std::string_view changed = PQcmdTuples(result.get());
  std::from_chars(changed.data(), changed.data() + changed.size(), out.affected);
  return out;
}

}  // namespace prismdrop::server
