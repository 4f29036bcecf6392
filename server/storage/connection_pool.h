// A bounded pool of SQL connections shared by the threads of one store: a caller leases a
// connection for one transaction and gives it back; a broken connection is dropped, not reused.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/storage/sql_connection.h"

namespace prismdrop::server {

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<SqlConnection>()>;

  // Opens connections with `factory` as they are needed, at most `max_connections` at once.
  ConnectionPool(Factory factory, unsigned max_connections);

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease();
    SqlConnection& operator*() const { return *connection_; }
    SqlConnection* operator->() const { return connection_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<SqlConnection> connection_;
  };

  // Waits for an idle connection or opens a new one; throws StoreError when opening fails.
  Lease Acquire();

 private:
  void Release(std::unique_ptr<SqlConnection> connection);

  Factory factory_;
  unsigned max_connections_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  unsigned open_ = 0;  // idle plus leased
};

}  // namespace prismdrop::server
