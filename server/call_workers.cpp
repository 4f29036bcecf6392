// The threads are started one at a time as jobs find none idle, so a server that is little used
// (the one the game embeds) runs few; once started a thread stays, since starting and ending a
// thread per call costs more than the call.
#include "server/call_workers.h"

#include <system_error>

namespace prismdrop::server {

CallWorkers::CallWorkers(std::size_t max_threads, std::size_t max_queued)
    : max_threads_(max_threads < 1 ? 1 : max_threads), max_queued_(max_queued) {}

CallWorkers::~CallWorkers() {
  Stop();
}

void CallWorkers::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

bool CallWorkers::Post(Job job) {
  std::unique_lock lock(mutex_);
  if (stopping_ || queue_.size() >= max_queued_) return false;
  queue_.push_back(std::move(job));
  // Each idle thread takes one queued job; a job beyond those gets a new thread while allowed.
  if (queue_.size() > idle_ && threads_.size() < max_threads_) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had now: the job waits for a running one, if there is any.
      if (threads_.empty()) {
        queue_.pop_back();
        return false;
      }
    }
  }
  const bool wake = idle_ > 0;
  lock.unlock();
  if (wake) wake_.notify_one();
  return true;
}

void CallWorkers::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, and nothing is left to run
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace prismdrop::server
