// The bounded SQL connection pool.
#include "server/storage/connection_pool.h"

namespace prismdrop::server {

// Shares a bounded set of SQL connections between threads, with one mutex guarding the idle list
// and the open count. Acquire reuses an idle connection or opens one, and the lease's destructor
// returns it through Release, which wakes one waiter.
ConnectionPool::ConnectionPool(Factory factory, unsigned max_connections)
    : factory_(std::move(factory)), max_connections_(max_connections == 0 ? 1 : max_connections) {}

ConnectionPool::Lease::~Lease() {
  if (connection_) pool_->Release(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::Acquire() {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return !idle_.empty() || open_ < max_connections_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  // The slot is claimed before unlocking, so other threads cannot exceed the limit while the slow
  // factory runs without the lock.
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, factory_());
  } catch (...) {
    lock.lock();
    --open_;
    released_.notify_one();
    throw;
  }
}

void ConnectionPool::Release(std::unique_ptr<SqlConnection> connection) {
  std::lock_guard lock(mutex_);
  if (connection->Healthy()) {
    idle_.push_back(std::move(connection));
  } else {
    --open_;  // dropped; the next caller opens a fresh one
  }
  released_.notify_one();
}

}  // namespace prismdrop::server
