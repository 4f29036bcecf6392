// The sign-in threads: every queued job runs, on at most the allowed threads; a full queue
// refuses; stopping runs what is still queued.
#include "server/call_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>

namespace prismdrop::server {
namespace {

TEST(CallWorkers, RunsEveryJobOnAtMostItsThreads) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> ran{0};
  {
    CallWorkers workers(3, 1000);
    for (int i = 0; i < 500; ++i) {
      ASSERT_TRUE(workers.Post([&] {
        {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++ran;
      }));
    }
  }
  EXPECT_EQ(ran.load(), 500);
  EXPECT_LE(threads.size(), 3u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "jobs run on the workers";
}

TEST(CallWorkers, RefusesBeyondTheQueueAndRunsTheQueuedOnesWhenStopping) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  {
    CallWorkers workers(1, 2);
    ASSERT_TRUE(workers.Post([&] {
      started.set_value();
      released.wait();
    }));
    started.get_future().wait();  // the one thread is busy; jobs now wait in the queue
    EXPECT_TRUE(workers.Post([&] { ++ran; }));
    EXPECT_TRUE(workers.Post([&] { ++ran; }));
    EXPECT_FALSE(workers.Post([&] { ran += 100; })) << "the queue holds two";
    release.set_value();
  }
  EXPECT_EQ(ran.load(), 2);
}

}  // namespace
}  // namespace prismdrop::server
