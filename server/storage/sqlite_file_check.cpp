// The read-only check of a game server database file.
#include "server/storage/sqlite_file_check.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "server/storage/schema.h"
#include "server/storage/sqlite_connection.h"

namespace prismdrop::server {
namespace {

namespace fs = std::filesystem;

// A write-ahead log starts with a 32-byte header: a magic number (0x377f0682 or 0x377f0683, big
// endian) and the format version 3007000.
constexpr std::size_t kWalHeaderBytes = 32;
constexpr std::uint32_t kWalMagic = 0x377f0682;
constexpr std::uint32_t kWalFormat = 3007000;

std::uint32_t BigEndian32(const std::array<unsigned char, kWalHeaderBytes>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

}  // namespace

// An empty or missing log is no log; anything else must have a log's header.
std::optional<std::string> SqliteWalDamage(const std::string& path) {
  const fs::path wal = path + "-wal";
  std::error_code error;
  const auto size = fs::file_size(wal, error);
  if (error || size == 0) return std::nullopt;
  std::array<unsigned char, kWalHeaderBytes> header{};
  std::ifstream in(wal, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    return "has a write-ahead log too short to be one";
  }
  if ((BigEndian32(header, 0) & ~1u) != kWalMagic || BigEndian32(header, 4) != kWalFormat) {
    return "has a write-ahead log that is not one";
  }
  return std::nullopt;
}

namespace {

// The tables and indexes this server's schema has (SQLite's own excepted), from the migrations
// applied to an empty database in memory.
const std::set<std::string>& ExpectedObjects() {
  static const std::set<std::string> names = [] {
    SqliteConnection memory(":memory:");
    ApplyMigrations(memory, Dialect::kSqlite, 0);
    std::set<std::string> found;
    const SqlResult rows =
        memory.Run({-1,
                    "SELECT name FROM sqlite_master WHERE type IN ('table', 'index') "
                    "AND name NOT LIKE 'sqlite_%'"},
                   {});
    for (std::size_t row = 0; row < rows.rows.size(); ++row) found.insert(rows.Text(row, 0));
    return found;
  }();
  return names;
}

// A read-only connection that answers rows of text or the error message.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) {
    rc_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  ~ReadOnlyFile() { sqlite3_close(db_); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  std::optional<std::string> OpenError() const {
    if (rc_ == SQLITE_OK) return std::nullopt;
    return std::string(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc_));
  }
  // The first column of every row; `error` set (and an empty list) when the query fails.
  std::vector<std::string> Column(const char* query, std::string& error) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, query, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    if (rc != SQLITE_DONE) {
      error = sqlite3_errmsg(db_);
      values.clear();
    }
    sqlite3_finalize(statement);
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::optional<std::string> SchemaDamage(ReadOnlyFile& file) {
  std::string error;
  const auto names =
      file.Column("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')", error);
  if (!error.empty()) return "cannot be read: " + error;
  if (names.empty()) return std::string("holds no game server data");
  const std::set<std::string> present(names.begin(), names.end());
  if (!present.contains("schema_version")) return std::string("has no schema version table");
  const auto version = file.Column("SELECT COALESCE(MAX(version), 0) FROM schema_version", error);
  if (!error.empty() || version.empty()) return "cannot be read: " + error;
  const int found = std::stoi(version.front());
  const int latest = LatestSchemaVersion();
  if (found > latest) {
    return "has schema version " + version.front() + ", newer than this server's " +
           std::to_string(latest);
  }
  if (found < latest) return std::nullopt;  // the migrations bring it up to date
  for (const std::string& name : ExpectedObjects()) {
    if (!present.contains(name)) return "has no table or index '" + name + "'";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SqliteFileDamage(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return std::nullopt;
  if (!fs::is_regular_file(fs::status(path, error))) return std::string("is not a file");
  if (auto wal = SqliteWalDamage(path)) return wal;
  ReadOnlyFile file(path);
  if (auto open = file.OpenError()) return "cannot be opened: " + *open;
  std::string check_error;
  const auto check = file.Column("PRAGMA integrity_check", check_error);
  if (!check_error.empty()) return "cannot be read: " + check_error;
  if (check.size() != 1 || check.front() != "ok") {
    return "fails its integrity check: " + (check.empty() ? std::string("no answer") : check[0]);
  }
  return SchemaDamage(file);
}

}  // namespace prismdrop::server
