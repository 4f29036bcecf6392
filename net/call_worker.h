// CallWorker: runs server calls off the frame thread, one after the other, and hands their
// completions back to the frame thread. A call is posted as two parts: the work (the blocking
// exchange with the server, on the worker thread) and the completion (what the answer changes
// in the game, run by Deliver on the thread that runs the frames). Calls stay in posting order,
// so an upload never overtakes the one posted before it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace prismdrop {

class CallWorker {
 public:
  CallWorker();
  // Stops the thread after the work it is running; work not started and completions not
  // delivered are dropped.
  ~CallWorker();
  // Starts no more work from now on (the work running ends as it will); the destructor joins.
  void Stop();
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  // Queues `work` for the worker thread; `complete` runs in a Deliver call after `work` ended.
  void Post(std::function<void()> work, std::function<void()> complete);
  // Runs the completions of the work that has ended, in posting order (from the frame thread).
  // A completion may post more work. Returns how many ran.
  size_t Deliver();
  // Waits for all posted work, and for the work its completions post, delivering each
  // completion as it comes. For tools, tests and shutdown: it blocks the calling thread.
  void Drain();
  // Waits until the work of every call posted so far has ended, without delivering: the next
  // Deliver runs their completions. Blocks the calling thread.
  void AwaitAnswers();
  // Calls posted whose completion has not run yet.
  size_t pending() const;

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> complete;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;            // work was posted, or the worker is to stop
  std::condition_variable finished_;        // a job's work ended
  std::deque<Job> queued_;                  // work not started yet
  std::deque<std::function<void()>> done_;  // completions waiting for Deliver
  size_t pending_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace prismdrop
