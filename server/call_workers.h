// A set of threads of the server's own that run calls which wait on the store's commits (sign-ins
// and sign-ups), so those calls do not hold gRPC's own threads while they wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace prismdrop::server {

class CallWorkers {
 public:
  using Job = std::function<void()>;

  // At most `max_threads` threads, started as jobs come and kept until the end; at most
  // `max_queued` jobs wait for a free thread.
  CallWorkers(std::size_t max_threads, std::size_t max_queued);
  // Stop, if it was not called.
  ~CallWorkers();
  CallWorkers(const CallWorkers&) = delete;
  CallWorkers& operator=(const CallWorkers&) = delete;

  // Queues `job`; false (and the job is not run) when the queue is full or the workers stopped.
  bool Post(Job job);
  // Runs every job still queued, then ends the threads; Post refuses from now on.
  void Stop();

 private:
  void Work();

  const std::size_t max_threads_;
  const std::size_t max_queued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;  // threads waiting for a job
  bool stopping_ = false;
};

}  // namespace prismdrop::server
