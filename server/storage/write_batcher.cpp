// Group commit: whichever waiting caller finds no batch running becomes the leader, takes every
// queued job, runs them in one transaction and wakes their callers.
#include "server/storage/write_batcher.h"

#include "server/storage/sql_statements.h"

namespace prismdrop::server {

void WriteBatcher::Run(const Work& work) {
  Job job(&work);
  std::unique_lock lock(mutex_);
  queue_.push_back(&job);
  if (leading_) {
    job.woken.wait(lock, [&job] { return job.done || job.leads; });
  } else {
    leading_ = true;
    job.leads = true;
  }
  if (!job.done) Lead(lock);
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
}

// Each caller waits on its own condition, so a commit wakes only the callers whose work it held
// and the one that runs the next batch, not every thread still waiting.
void WriteBatcher::Lead(std::unique_lock<std::mutex>& lock) {
  std::deque<Job*> batch;
  while (!queue_.empty() && batch.size() < kMaxBatch) {
    batch.push_back(queue_.front());
    queue_.pop_front();
  }
  lock.unlock();
  RunBatch(batch);
  lock.lock();
  // The leader's own job is the first of the batch and needs no waking. The others are notified
  // with the lock held: a caller may return, and its job end, as soon as it sees `done`.
  for (Job* done : batch) {
    done->done = true;
    if (done != batch.front()) done->woken.notify_one();
  }
  if (queue_.empty()) {
    leading_ = false;
  } else {
    queue_.front()->leads = true;
    queue_.front()->woken.notify_one();
  }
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
