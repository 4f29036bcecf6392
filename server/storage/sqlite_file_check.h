// Checks, without changing anything, whether a SQLite file can serve as the game server's
// database as it is: readable, intact, with this server's schema (not newer, no table missing)
// and a write-ahead log that is one.
#pragma once

#include <optional>
#include <string>

namespace prismdrop::server {

// Why the file at `path` cannot be used as it is ("is not a file", "fails its integrity check:
// ...", "has schema version 9, newer than this server's 1", "has no table 'ledger'" ...); nullopt
// when it can, or when there is no file. Opens the file read-only: neither the file nor its
// write-ahead log is written (SQLite may create the shared-memory index beside them).
std::optional<std::string> SqliteFileDamage(const std::string& path);

// Why the write-ahead log beside `path` ("<path>-wal") is not one ("has a write-ahead log that is
// not one" ...); nullopt when it is, is empty, or does not exist. SQLite would ignore such a log.
std::optional<std::string> SqliteWalDamage(const std::string& path);

}  // namespace prismdrop::server
