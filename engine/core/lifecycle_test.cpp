// Component lifecycle order, joins between phases, deferred and delayed destruction, handles,
// and the exception boundary around callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// The tests here create objects in a TestWorld, step it by frames or seconds, and check which
// component callbacks ran and in what order. Probe components append to this shared list, which is
// the only record the order checks look at. The fixture empties it before a test body starts, and
// many tests clear it again midway, so that the next expectation covers just the step under test.
// Thrower covers the failure path, where the world's captured log is checked as well.
std::vector<std::string> calls;

// Appends "<label>.<callback>" to `calls` for every lifecycle callback.
class Probe : public Component {
 public:
  explicit Probe(std::string label = "p") : label_(std::move(label)) {}
  std::function<void()> onUpdate;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    // Runs after the note above, so whatever the hook triggers is recorded behind "Update" in the
    // list.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

 private:
  void Note(const char* what) { calls.push_back(label_ + "." + what); }
  std::string label_;
};

class Thrower : public Component {
 public:
  int updates = 0;

 protected:
  void Update() override {
    // Counted before the throw, so the counter shows how often the callback was entered although
    // it never returns normally.
    ++updates;
    throw std::runtime_error("bad update");
  }
};

struct LifecycleTest : ::testing::Test {
  // Members are built before this body runs, so the list is emptied after `world` exists and also
  // drops anything an earlier test left behind.
  LifecycleTest() { calls.clear(); }
  TestWorld world;
};

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationStartBeforeTheFirstUpdate) {
  GameObject* obj = GameObject::Create("A");
  obj->AddComponent<Probe>("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  calls.clear();
  world.RunFrames(1, 0.01f);  // shorter than a fixed step: no FixedUpdate
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsRunBeforeUpdateAtTheirOwnRate) {
  GameObject::Create("A")->AddComponent<Probe>("a");
  calls.clear();
  world.RunFrames(1, 0.05f);  // 0.05 s = two whole fixed steps of 0.02 s
  // Start comes ahead of the fixed steps as well as ahead of Update. The 0.01 s left over from
  // 0.05 s is too short for a third step.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.FixedUpdate",
                                             "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateJoinBetweenPhases) {
  auto* spawner = GameObject::Create("S")->AddComponent<Probe>("s");
  // Gets the spawner's own Start out of the way. Two frames of 0.005 s add up to 0.01 s, below one
  // fixed step, so no FixedUpdate shows up in the list either.
  world.RunFrames(1, 0.005f);
  calls.clear();
  spawner->onUpdate = [&] {
    // Makes the hook fire once. The assignment destroys the running closure, so nothing after it
    // may use the captures.
    spawner->onUpdate = nullptr;
    GameObject::Create("B")->AddComponent<Probe>("b");
  };
  world.RunFrames(1, 0.005f);
  // b wakes at once, starts before the next phase and first updates in the next frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"s.Update", "b.Awake", "b.OnEnable", "b.Start",
                                             "s.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivated) {
  GameObject* parent = GameObject::Create("Parent");
  parent->SetActive(false);
  // The child is active itself but sits under an inactive parent, which is enough to hold back its
  // Awake.
  GameObject* child = GameObject::Create("Child", parent);
  child->AddComponent<Probe>("c");
  world.RunFrames(2);
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);
  // Both callbacks run inside SetActive, without waiting for a frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(calls.back(), "c.OnDisable");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject* obj = GameObject::Create("A");
  auto* probe = obj->AddComponent<Probe>("a");
  ObjectRef ref(obj);
  Handle<Probe> probeRef(probe);
  world.RunFrames(1, 0.005f);
  calls.clear();
  probe->onUpdate = [&] {
    // Requested in the middle of Update, yet LateUpdate still follows in the expected list;
    // OnDisable and OnDestroy come after it, at the end of the frame.
    Destroy(obj);
    EXPECT_TRUE(ref);  // still there for the rest of the frame
    EXPECT_TRUE(obj->isDestroyRequested());
  };
  world.RunFrames(1, 0.005f);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(ref);
  // A handle to the component empties together with the object that owned it.
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyFollowsScaledTime) {
  GameObject* obj = GameObject::Create("A");
  ObjectRef ref(obj);
  Destroy(obj, 1.5f);
  // Uses up 1.4 s of the 1.5 s delay, so the object must still be there.
  world.RunSeconds(1.4f, 0.1f);
  EXPECT_TRUE(ref);
  // With a scale of zero the next 5 s add nothing to scaled time, and 0.1 s of the delay remains.
  Time::timeScale(0.0f);
  world.RunSeconds(5.0f, 0.1f);
  EXPECT_TRUE(ref);
  Time::timeScale(1.0f);
  // Scaled time is now 1.4 + 0 + 0.1 = 1.5 s, and the request falls due.
  world.RunSeconds(0.1f, 0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysTheSubtreeAndTwiceIsHarmless) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C", parent);
  child->AddComponent<Probe>("c");
  ObjectRef childRef(child);
  Destroy(parent);
  Destroy(parent);
  Destroy(nullptr);
  world.RunFrames(1);
  EXPECT_FALSE(childRef);
  // Two requests for the parent must still give the child's component a single OnDestroy.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.OnDestroy"), 1);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
  GameObject* obj = GameObject::Create("A");
  auto* probe = obj->AddComponent<Probe>("a");
  Destroy(probe);
  world.RunFrames(1);
  // Looked up after the frame has ended, because a destroyed component also stays in place until
  // then.
  EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(GameObject::Find("A"), obj);
}

TEST_F(LifecycleTest, HandlesToReusedSlotsStayEmpty) {
  GameObject* first = GameObject::Create("First");
  ObjectRef old(first);
  Destroy(first);
  world.RunFrames(1);
  GameObject* second = GameObject::Create("Second");  // takes the freed slot
  // The slot index matches again but the generation does not, so the old handle must not resolve
  // to the second object.
  EXPECT_FALSE(old);
  EXPECT_TRUE(ObjectRef(second));
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdates) {
  auto* probe = GameObject::Create("A")->AddComponent<Probe>("a");
  world.RunFrames(1);
  probe->enabled(false);
  // Drops the OnDisable from the line above along with the first frame's calls, so the two frames
  // that follow must add nothing.
  calls.clear();
  world.RunFrames(2);
  EXPECT_TRUE(calls.empty());
  probe->enabled(true);
  // Enabling again takes effect at once and repeats only OnEnable; Awake is not run a second time.
  EXPECT_EQ(calls, std::vector<std::string>{"a.OnEnable"});
}

TEST_F(LifecycleTest, AThrowingUpdateLogsOneLineEachTimeAndOthersStillRun) {
  GameObject* obj = GameObject::Create("Bad");
  auto* thrower = obj->AddComponent<Thrower>();
  GameObject::Create("Good")->AddComponent<Probe>("g");
  world.RunFrames(2);
  // The failing component is not switched off after its first exception: two frames give two calls
  // and two log lines.
  EXPECT_EQ(thrower->updates, 2);
  EXPECT_EQ(world.log().Count("Thrower.Update on \"Bad\" failed: bad update"), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "g.Update"), 2);
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveComponents) {
  GameObject::Create("A")->AddComponent<Probe>("a");
  GameObject* off = GameObject::Create("B");
  off->AddComponent<Probe>("b");
  // This object has already woken, so the test shows that being inactive now is what keeps the
  // pause calls away.
  off->SetActive(false);
  calls.clear();
  World::NotifyApplicationPause(true);
  World::NotifyApplicationPause(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

}  // namespace
}  // namespace engine
