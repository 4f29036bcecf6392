// Group commit for a database that makes one writer wait for the disk at a time (SQLite): write
// transactions that arrive while one is committing are run together in the next transaction,
// each inside its own savepoint, and made durable by one commit. A caller returns only after
// the commit that holds its work.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

#include "server/storage/connection_pool.h"

namespace prismdrop::server {

class WriteBatcher {
 public:
  using Work = std::function<void(SqlConnection&)>;
  // Leases a connection with a write transaction begun on it.
  using BeginWrite = std::function<ConnectionPool::Lease()>;

  explicit WriteBatcher(BeginWrite begin) : begin_(std::move(begin)) {}

  // Runs `work` in a shared write transaction and waits for its commit. Rethrows what `work`
  // threw (its own changes are rolled back, the others' are kept), or the error that stopped the
  // whole transaction (nothing of it was kept); a SqlRetryable means the caller may try again.
  void Run(const Work& work);

 private:
  struct Job {
    explicit Job(const Work* job_work) : work(job_work) {}
    const Work* work;
    std::exception_ptr error{};
    bool done = false;   // its transaction has ended
    bool leads = false;  // it was handed the next batch
    std::condition_variable woken;
  };

  // Takes the queued jobs (the leader's own first), runs them, wakes their callers and hands the
  // next batch to the first job still queued. Called and returns with `lock` held.
  void Lead(std::unique_lock<std::mutex>& lock);

  // Runs the queued jobs as one transaction (called with the lock released).
  void RunBatch(const std::deque<Job*>& batch);

  // Most jobs per transaction, so that one commit does not keep its first caller waiting long.
  static constexpr std::size_t kMaxBatch = 256;

  BeginWrite begin_;
  std::mutex mutex_;
  std::deque<Job*> queue_;
  bool leading_ = false;  // a thread is running a batch; while none is, the queue is empty
};

}  // namespace prismdrop::server
