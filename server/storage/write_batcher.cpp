// Group commit: whichever waiting caller finds no batch running becomes the leader, takes every
// queued job, runs them in one transaction and wakes their callers.
#include "server/storage/write_batcher.h"

#include "server/storage/sql_statements.h"

namespace prismdrop::server {

void WriteBatcher::Run(const Work& work) {
  Job job{&work};
  std::unique_lock lock(mutex_);
  queue_.push_back(&job);
  while (!job.done) {
    if (leading_) {
      finished_.wait(lock);
      continue;
    }
    leading_ = true;
    std::deque<Job*> batch;
    while (!queue_.empty() && batch.size() < kMaxBatch) {
      batch.push_back(queue_.front());
      queue_.pop_front();
    }
    lock.unlock();
    RunBatch(batch);
    lock.lock();
    for (Job* done : batch) done->done = true;
    leading_ = false;
    finished_.notify_all();
  }
  if (job.error) std::rethrow_exception(job.error);
}

void WriteBatcher::RunBatch(const std::deque<Job*>& batch) {
  try {
    auto connection = begin_();
    try {
      for (Job* job : batch) {
        connection->Run(sql::kSavepoint, {});
        try {
          (*job->work)(*connection);
        } catch (const SqlRetryable&) {
          throw;  // the transaction itself is lost
        } catch (...) {
          job->error = std::current_exception();
          connection->Run(sql::kRollbackToSavepoint, {});
        }
        connection->Run(sql::kReleaseSavepoint, {});
      }
      connection->Commit();
    } catch (...) {
      connection->Rollback();
      throw;
    }
  } catch (...) {
    // Nothing of the batch was kept: every job reports why (a retryable failure lets each caller
    // try again on its own).
    for (Job* job : batch) job->error = std::current_exception();
  }
}

}  // namespace prismdrop::server
