// Event: subscription order, changes while raising, failing subscribers, owner-bound handlers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// The three handlers append v times 1, 10 and 100, so the contents of `seen` give the call order:
// raising with 2 must yield 2, 20, 200.
TEST(EventTest, SubscribersRunInSubscriptionOrder) {
  Event<int> e("Test.OnValue");
  std::vector<int> seen;
  e.Subscribe([&](int v) { seen.push_back(v * 1); });
  e.Subscribe([&](int v) { seen.push_back(v * 10); });
  e.Subscribe([&](int v) { seen.push_back(v * 100); });
  e(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 20, 200}));
}

TEST(EventTest, RaisingWithoutSubscribersDoesNothing) {
  Event<> e;
  e.Invoke();
  EXPECT_EQ(e.subscriberCount(), 0);
}

TEST(EventTest, UnsubscribingWhileRaisingSkipsTheRemovedOne) {
  Event<> e;
  std::vector<int> seen;
  SubscriptionId second = 0;
  e.Subscribe([&] {
    seen.push_back(1);
    // Captured by reference because the id is assigned after this lambda is made. Unsubscribe
    // empties the slot at once but erasing waits until the raise ends, so the loop keeps its
    // indexes and skips slot two. On the second raise the id is already gone and the call is
    // ignored.
    e.Unsubscribe(second);
  });
  second = e.Subscribe([&] { seen.push_back(2); });
  e.Subscribe([&] { seen.push_back(3); });
  e();
  e();
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 1, 3}));
  EXPECT_EQ(e.subscriberCount(), 2);
}

TEST(EventTest, ASubscriberRemovingItselfAndAddingAnotherWhileRaising) {
  Event<> e;
  std::vector<int> seen;
  SubscriptionId self = 0;
  self = e.Subscribe([&] {
    seen.push_back(1);
    // Invoke runs a copy of the handler, so this lambda outlives the clearing of its own slot.
    e.Unsubscribe(self);
    e.Subscribe([&] { seen.push_back(2); });  // first called on the next raise
  });
  e();
  EXPECT_EQ(seen, std::vector<int>{1});
  e();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(EventTest, AFailingSubscriberIsLoggedAndTheOthersStillRun) {
  TestWorld world;
  Event<> e("LevelManager.OnWin");
  int after = 0;
  e.Subscribe([] { throw std::runtime_error("server down"); });
  e.Subscribe([&] { ++after; });
  e();
  EXPECT_EQ(after, 1);
  // The number in the log line is the one-based position in the list.
  EXPECT_EQ(world.log().Count("subscriber #1 of LevelManager.OnWin failed: server down"), 1);
}

TEST(EventTest, HandlersBoundToAnObjectStopWhenItIsDestroyed) {
  TestWorld world;
  Event<> e;
  int calls = 0;
  GameObject* listener = GameObject::Create("Listener");
  e.Subscribe(listener, [&] { ++calls; });
  e();
  Destroy(listener);
  world.RunFrames(1);
  // This raise finds the owner gone, drops the handler uncalled and compacts the list, hence the
  // count of 0.
  e();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e.subscriberCount(), 0);
}

}  // namespace
}  // namespace engine
