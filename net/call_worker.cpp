// The worker thread of the server calls and the hand-over of their completions.
#include "net/call_worker.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"

namespace prismdrop {

// Moves each job from queued_ through the worker thread to done_, where Deliver picks up its
// completion on the calling thread. One mutex guards both queues and the count, and neither work
// nor completions run while it is held, so both may call Post. A job stays counted in pending_
// until its completion is about to run.
CallWorker::CallWorker() : thread_([this] { Run(); }) {}

CallWorker::~CallWorker() {
  Stop();
  thread_.join();
}

void CallWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

void CallWorker::Post(std::function<void()> work, std::function<void()> complete) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back({std::move(work), std::move(complete)});
    ++pending_;
  }
  wake_.notify_one();
}

void CallWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    // Checked before the queue is looked at, so a stop drops queued work instead of finishing it.
    if (stopping_) return;
    Job job = std::move(queued_.front());
    queued_.pop_front();
    lock.unlock();
    if (job.work) job.work();
    lock.lock();
    done_.push_back(std::move(job.complete));
    finished_.notify_all();
  }
}

size_t CallWorker::Deliver() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(done_);
  }
  for (auto& complete : ready) {
    {
      // Counted down before the completion runs, so one that throws still leaves the count right
      // and Drain can end.
      std::lock_guard lock(mutex_);
      --pending_;
    }
    // A completion that fails ends that completion only (logged); the game goes on.
    try {
      if (complete) complete();
    } catch (const std::exception& error) {
      engine::LogError("SERVER: the answer of a call could not be handled: ", error.what());
    }
  }
  return ready.size();
}

void CallWorker::Drain() {
  while (pending() > 0) {
    {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [this] { return !done_.empty() || pending_ == 0; });
    }
    Deliver();
  }
}

void CallWorker::AwaitAnswers() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return done_.size() == pending_; });
}

size_t CallWorker::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace prismdrop
