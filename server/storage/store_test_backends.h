// The backends the typed store tests run against, and the fixture that gives each test a fresh,
// empty store (a new SQLite file, or a new database on the shared test PostgreSQL server).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/storage/pg_connection.h"
#include "server/storage/sqlite_connection.h"
#include "server/storage/store.h"
#include "server/storage/testing/pg_fixture.h"

namespace prismdrop::server {

struct SqliteBackend {
  std::string folder;
  SqliteBackend() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "prismdrop-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
  }
  ~SqliteBackend() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  std::string Address() const { return "sqlite:" + folder + "/game.db"; }
  // A raw connection to the same database, for looking under the store.
  std::unique_ptr<SqlConnection> Connect() const {
    return std::make_unique<SqliteConnection>(folder + "/game.db");
  }
};

struct PostgresBackend {
  std::string uri = testing::PgServer::Shared().CreateDatabase();
  std::string Address() const { return uri; }
  std::unique_ptr<SqlConnection> Connect() const { return std::make_unique<PgConnection>(uri); }
};

template <typename Backend>
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store_ = OpenStore(backend_.Address()); }

  // Closes the store and opens the same database again.
  void Reopen() {
    store_.reset();
    store_ = OpenStore(backend_.Address());
  }

  UserId NewPlayer(const std::string& google_id, const Economy& starting = {}) {
    return store_->CreateGoogleUser(google_id, starting, kNow).user.id;
  }

  static constexpr UnixMicros kNow = 1'700'000'000'000'000;  // a fixed clock, November 2023

  Backend backend_;
  std::unique_ptr<Store> store_;
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;

struct BackendNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, SqliteBackend> ? "Sqlite" : "Postgres";
  }
};

}  // namespace prismdrop::server
