// Routines: starting, every wait kind, time scale, owners going away, stopping, failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Records the steps its routines reach.
class Runner : public Component {
 public:
  // Shared by all routines of one Runner, so entries stand in the order in which the routines
  // reached them.
  std::vector<std::string> steps;

  Routine Seconds(float s) {
    steps.push_back("start");
    co_await WaitForSeconds(s);
    steps.push_back("done");
  }
  Routine Realtime(float s) {
    co_await WaitForSecondsRealtime(s);
    steps.push_back("done");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      steps.push_back("frame " + std::to_string(Time::frameCount()));
    }
  }
  Routine Fixed() {
    co_await WaitForFixedUpdate();
    // Records where the resumption happened: "fixed" appears only if it came while a fixed step
    // was under way.
    steps.push_back(Time::inFixedTimeStep() ? "fixed" : "not fixed");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    steps.push_back("end " + std::to_string(Time::frameCount()));
  }
  // Only the pointer is copied into the predicate, so the flag must outlive the wait.
  Routine Until(const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    steps.push_back("until");
  }
  Routine While(const bool* flag) {
    co_await WaitWhile([flag] { return *flag; });
    steps.push_back("while");
  }
  Routine Child() {
    steps.push_back("child start");
    co_await WaitForSeconds(0.1f);
    steps.push_back("child end");
  }
  Routine Parent() {
    co_await Child();
    steps.push_back("parent after child");
  }
  Routine Failing() {
    // Waiting first moves the throw out of StartRoutine and into a resumption pass, where other
    // routines are due as well.
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
  Routine Forever() {
    while (true) {
      co_await NextFrame();
      steps.push_back("tick");
    }
  }
};

struct RoutineTest : ::testing::Test {
  // Declared first, so the world exists before the object is created and is destroyed after the
  // other members.
  TestWorld world;
  GameObject* obj = GameObject::Create("Runner");
  Runner* runner = obj->AddComponent<Runner>();
};

TEST_F(RoutineTest, StartRunsAtOnceUpToTheFirstWait) {
  runner->StartRoutine(runner->Seconds(0.5f));
  EXPECT_EQ(runner->steps, std::vector<std::string>{"start"});
}

TEST_F(RoutineTest, ScaledSecondsEndAfterTheirTime) {
  RoutineHandle h = runner->StartRoutine(runner->Seconds(0.5f));
  // Four frames add up to 0.4 s, short of the 0.5 s wait; the fifth reaches it.
  world.RunFrames(4, 0.1f);
  EXPECT_EQ(runner->steps.size(), 1u);
  EXPECT_TRUE(h.isRunning());
  world.RunFrames(1, 0.1f);
  EXPECT_EQ(runner->steps.back(), "done");
  EXPECT_FALSE(h.isRunning());
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealtimeOnes) {
  runner->StartRoutine(runner->Seconds(0.2f));
  auto* other = obj->AddComponent<Runner>();
  other->StartRoutine(other->Realtime(0.2f));
  Time::timeScale(0.0f);
  // Three seconds of real time pass but no scaled time, so only the realtime wait of 0.2 s can
  // end.
  world.RunFrames(30, 0.1f);
  EXPECT_EQ(runner->steps, std::vector<std::string>{"start"});
  EXPECT_EQ(other->steps, std::vector<std::string>{"done"});
  Time::timeScale(1.0f);
  // The frozen wait still needs its full 0.2 s, which these two frames supply.
  world.RunFrames(2, 0.1f);
  EXPECT_EQ(runner->steps.back(), "done");
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameNeverInTheStartingFrame) {
  // Brings the frame count to 1, so the wait begins in frame 1 and the first resumption falls in
  // frame 2.
  world.RunFrames(1);
  runner->StartRoutine(runner->Frames(3));
  world.RunFrames(3);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"frame 2", "frame 3", "frame 4"}));
}

TEST_F(RoutineTest, FixedUpdateWaitResumesInsideAFixedStepAndFreezesWithTime) {
  Time::timeScale(0.0f);
  runner->StartRoutine(runner->Fixed());
  world.RunFrames(5, 0.1f);
  EXPECT_TRUE(runner->steps.empty());
  Time::timeScale(1.0f);
  // A frame of 0.05 s has room for two steps of 0.02 s; the routine resumes in the first and has
  // ended by the second, hence a single entry.
  world.RunFrames(1, 0.05f);
  EXPECT_EQ(runner->steps, std::vector<std::string>{"fixed"});
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
  world.RunFrames(1);
  // Started between frames 1 and 2, so the next end of frame to come is that of frame 2.
  runner->StartRoutine(runner->EndOfFrame());
  world.RunFrames(1);
  EXPECT_EQ(runner->steps, std::vector<std::string>{"end 2"});
}

TEST_F(RoutineTest, PredicateWaits) {
  bool flag = true;
  runner->StartRoutine(runner->Until(&flag));  // already true: goes straight on
  EXPECT_EQ(runner->steps, std::vector<std::string>{"until"});
  runner->steps.clear();
  runner->StartRoutine(runner->While(&flag));
  // The predicate is checked in each of these frames and still holds, so the routine stays
  // suspended.
  world.RunFrames(3);
  EXPECT_TRUE(runner->steps.empty());
  flag = false;
  world.RunFrames(1);
  EXPECT_EQ(runner->steps, std::vector<std::string>{"while"});
}

TEST_F(RoutineTest, AwaitingARoutineWaitsForItsEnd) {
  runner->StartRoutine(runner->Parent());
  EXPECT_EQ(runner->steps, std::vector<std::string>{"child start"});
  // The child's 0.1 s ends in the second frame of 0.05 s. The parent comes earlier in the
  // scheduler's list, so it goes on one frame later, well within the 0.3 s.
  world.RunSeconds(0.3f, 0.05f);
  EXPECT_EQ(runner->steps,
            (std::vector<std::string>{"child start", "child end", "parent after child"}));
}

TEST_F(RoutineTest, AwaitingAStartedRoutineHandle) {
  RoutineHandle child = runner->StartRoutine(runner->Seconds(0.2f));
  // The lambda takes its data as parameters because those are copied into the coroutine frame,
  // while captures would stay in the lambda object.
  auto waiter = [](Runner* r, RoutineHandle h) -> Routine {
    co_await h;
    r->steps.push_back("waiter");
  };
  runner->StartRoutine(waiter(runner, child));
  world.RunSeconds(0.5f, 0.05f);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"start", "done", "waiter"}));
}

TEST_F(RoutineTest, StopRoutineAndStopAllRoutines) {
  RoutineHandle a = runner->StartRoutine(runner->Forever());
  runner->StartRoutine(runner->Forever());
  world.RunFrames(1);
  // Two routines add one tick each. After one is stopped the next frame adds a single tick, making
  // 3, and after all are stopped the count stays there.
  EXPECT_EQ(runner->steps.size(), 2u);
  runner->StopRoutine(a);
  EXPECT_FALSE(a.isRunning());
  world.RunFrames(1);
  EXPECT_EQ(runner->steps.size(), 3u);
  runner->StopAllRoutines();
  world.RunFrames(2);
  EXPECT_EQ(runner->steps.size(), 3u);
  EXPECT_EQ(runner->runningRoutineCount(), 0);
}

// What ends a routine with its owner, and the frames after it.
struct OwnerCase {
  const char* name;
  // A plain function pointer, so the lambdas in the cases below cannot capture anything.
  void (*end)(GameObject*);
};

class RoutineOwnerEnds : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(RoutineOwnerEnds, TheRoutineNeverResumesAgain) {
  TestWorld world;
  GameObject* obj = GameObject::Create("Owner");
  auto* runner = obj->AddComponent<Runner>();
  bool resumed = false;
  auto routine = [](bool* flag) -> Routine {
    // At 0.05 s a frame this needs two frames, so an owner whose destruction waits for the end of
    // the first frame is gone before the wait is over.
    co_await WaitForSeconds(0.1f);
    *flag = true;
  };
  RoutineHandle h = runner->StartRoutine(routine(&resumed));
  GetParam().end(obj);
  world.RunSeconds(0.5f, 0.05f);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(h.isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RoutineOwnerEnds,
    ::testing::Values(OwnerCase{"Destroyed", [](GameObject* o) { Destroy(o); }},
                      OwnerCase{"Deactivated", [](GameObject* o) { o->SetActive(false); }},
                      OwnerCase{"ParentDeactivated",
                                [](GameObject* o) {
                                  GameObject* parent = GameObject::Create("Parent");
                                  // The object's own active flag is left alone here; it becomes
                                  // inactive only through its parent.
                                  o->transform().SetParent(&parent->transform());
                                  parent->SetActive(false);
                                }},
                      OwnerCase{"ComponentDestroyed",
                                [](GameObject* o) { Destroy(o->GetComponent<Runner>()); }}),
    [](const ::testing::TestParamInfo<OwnerCase>& p) { return std::string(p.param.name); });

TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutines) {
  runner->StartRoutine(runner->Forever());
  // The object stays active, so the routine keeps ticking once per frame; only deactivating or
  // destroying ends it.
  runner->enabled(false);
  world.RunFrames(2);
  EXPECT_EQ(runner->steps.size(), 2u);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectDoesNotStart) {
  obj->SetActive(false);
  // Calling Seconds only creates the suspended coroutine. The start is refused before its first
  // step, so not even "start" is recorded.
  RoutineHandle h = runner->StartRoutine(runner->Seconds(1));
  EXPECT_FALSE(h.isRunning());
  EXPECT_TRUE(runner->steps.empty());
  EXPECT_TRUE(world.log().Contains("inactive"));
}

TEST_F(RoutineTest, AFailingRoutineLogsOneLineAndTheGameGoesOn) {
  runner->StartRoutine(runner->Failing());
  runner->StartRoutine(runner->Forever());
  world.RunFrames(3);
  EXPECT_EQ(world.log().Count("failed: boom"), 1);
  // The name in the log line comes from the coroutine function itself, which tells the maintainer
  // which routine failed.
  EXPECT_EQ(world.log().Count("Runner::Failing"), 1);
  // Forever was started after Failing and still ticks in all three frames, including the one with
  // the exception.
  EXPECT_EQ(runner->steps.size(), 3u);
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnerFinishesItsStepSafely) {
  auto selfDestroy = [](Runner* r) -> Routine {
    co_await NextFrame();
    Destroy(&r->gameObject());
    r->steps.push_back("after destroy");  // the object lives until the end of the frame
    co_await NextFrame();
    r->steps.push_back("never");
  };
  runner->StartRoutine(selfDestroy(runner));
  // Tracks the component without keeping it alive, so the test can ask whether it is gone; the raw
  // pointer cannot answer that.
  Handle<Runner> handle(runner);
  world.RunFrames(1);
  EXPECT_FALSE(handle);
  // Gives the second wait time to come due. The steps went away with the runner and cannot be read
  // any more, so the check is that these frames run without touching it.
  world.RunFrames(3);
}

}  // namespace
}  // namespace engine
