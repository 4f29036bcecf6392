// Animator: curves, events into components by name, speed, end events, parameters and
// transitions read from controller data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/animator.h"
#include "engine/core/colored.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Receives animation events.
class Listener : public Component, public Colored {
 public:
  std::vector<std::string> events;
  Color tint;
  // The frame number tells when the event arrived; tests that compare only the order cut it off at
  // the '@'.
  void Finished() { events.push_back("Finished@" + std::to_string(Time::frameCount())); }
  void Mark(int n) { events.push_back("Mark " + std::to_string(n)); }
  void Halt() {
    events.push_back("Halt");
    // Changes the speed from inside a handler, which is the case where FireEvents has to stop at
    // the event's own time.
    if (auto* animator = GetComponent<Animator>()) animator->speed(0.0f);
  }
  // Records the call and switches the animator to the state named by the argument.
  void Go(std::string state) {
    // Recorded before Play, because Play may call further handlers before it returns; the list
    // then shows calls in the order they began.
    events.push_back("Go " + state);
    if (auto* animator = GetComponent<Animator>()) animator->Play(state);
  }
  // Both accessors are needed: a colour curve reads the tint, changes one channel and writes it
  // back.
  Color color() const override { return tint; }
  void color(Color c) override { tint = c; }
};

// Makes the handlers reachable by the names used in the clips' "function" fields; a name not
// listed here, such as "Nobody", finds no receiver on this component.
void RegisterListener() {
  ComponentRegistry::Instance()
      .Add<Listener>("Listener")
      .Method("Finished", &Listener::Finished)
      .Method("Mark", &Listener::Mark)
      .Method("Halt", &Listener::Halt)
      .Method("Go", &Listener::Go);
}

// Members are built in the order they are declared, so world exists before the object and is
// destroyed after the other members. The constructor's body registers the listener last, which is
// early enough because no clip is loaded until a test does so.
struct AnimatorTest : ::testing::Test {
  AnimatorTest() { RegisterListener(); }
  TestWorld world;
  GameObject* obj = GameObject::Create("Board");
  Listener* listener = obj->AddComponent<Listener>();
  Animator* animator = obj->AddComponent<Animator>();

  // The animator is already enabled, so setting the controller enters its default state at once. A
  // failed ASSERT leaves only this helper, and the test body goes on after it.
  void Load(const char* json) {
    auto ctl = AnimatorController::FromJson(nlohmann::json::parse(json), "test");
    ASSERT_TRUE(ctl.has_value());
    animator->controller(std::move(*ctl));
  }
};

// The curve comes to rest at 0.8 s and the event waits until 1.0 s, so tests can look at the
// motion before the event arrives.
constexpr const char* kAppear = R"({
  "clips": {
    "appear": {
      "curves": [{"property": "position.x", "keys": [[0, 15], [0.7, -0.2], [0.8, 0]]}],
      "events": [{"time": 1.0, "function": "Finished"}]
    }
  }
})";

TEST_F(AnimatorTest, CurvesMoveTheObjectAndTheStartPoseShowsAtOnce) {
  Load(kAppear);
  // No frame has run yet: the value comes from the curve being applied on entry.
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 15.0f);
  // Seven steps of 0.1 s reach the key at 0.7 and the next one the last key at 0.8. The tolerance
  // allows for rounding in the summed steps.
  world.RunFrames(7, 0.1f);
  EXPECT_NEAR(obj->transform().localPosition().x, -0.2f, 1e-4f);
  world.RunFrames(1, 0.1f);
  EXPECT_NEAR(obj->transform().localPosition().x, 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, TheEndEventFiresOnceEvenWhenAFrameJumpsPastTheEnd) {
  Load(kAppear);
  world.RunFrames(1, 0.3f);
  world.RunFrames(1, 5.0f);  // far past the end (clipped to a third of a second per frame)
  // Three more seconds with the clip resting at its end must not repeat the event.
  world.RunFrames(10, 0.3f);
  ASSERT_EQ(listener->events.size(), 1u);
  // A search limited to position 0 tests for a prefix, since the text ends in a frame number.
  EXPECT_EQ(listener->events[0].rfind("Finished", 0), 0u);
}

TEST_F(AnimatorTest, EventsPastTheClipLengthFireAtItsEnd) {
  Load(R"({"clips": {"a": {"length": 0.5, "events": [{"time": 0.9, "function": "Finished"}]}}})");
  // The event at 0.9 is pulled back to the clip's end at 0.5; six frames cover 0.6 s, past that
  // end but well short of 0.9.
  world.RunFrames(6, 0.1f);
  EXPECT_EQ(listener->events.size(), 1u);
}

TEST_F(AnimatorTest, SpeedZeroHaltsAndOneResumes) {
  Load(kAppear);
  world.RunFrames(3, 0.1f);
  float x = obj->transform().localPosition().x;
  animator->speed(0.0f);
  // Two seconds would carry the clip beyond its event at 1.0 if time still moved.
  world.RunFrames(20, 0.1f);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, x);
  EXPECT_TRUE(listener->events.empty());
  animator->speed(1.0f);
  // Together with the first three frames this makes 1.1 s, just past the event.
  world.RunFrames(8, 0.1f);
  EXPECT_EQ(listener->events.size(), 1u);
}

TEST_F(AnimatorTest, AnEventThatHaltsStopsPlaybackAtItsTime) {
  Load(R"({"clips": {"banner": {"length": 2, "events": [
    {"time": 0.5, "function": "Halt"}, {"time": 2, "function": "Finished"}]}}})");
  world.RunFrames(1, 0.3f);
  world.RunFrames(1, 0.3f);  // crosses 0.5 and would reach 0.6
  EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-5f);
  world.RunFrames(30, 0.1f);
  EXPECT_EQ(listener->events, std::vector<std::string>{"Halt"});
  animator->speed(1.0f);
  // From 0.5 another 1.6 s passes the end at 2, where time is clamped. Halt is not heard again,
  // because the resumed step leaves out its own start.
  world.RunFrames(16, 0.1f);
  ASSERT_EQ(listener->events.size(), 2u);
  EXPECT_TRUE(animator->isFinished());
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsEveryLoop) {
  Load(R"({"clips": {"idle": {"length": 1, "loop": true, "events": [
    {"time": 0, "function": "Mark", "arg": 0}, {"time": 0.5, "function": "Mark", "arg": 5}]}}})");
  // The first "Mark 0" comes from the pending start of the pass, the later ones from wrapping
  // around.
  world.RunFrames(25, 0.1f);  // 2.5 s: loop starts at 0, 1, 2 and halves at 0.5, 1.5, 2.5
  EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "Mark 0"), 3);
  EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "Mark 5"), 3);
}

TEST_F(AnimatorTest, AlphaCurvesTintColouredComponents) {
  Load(R"({"clips": {"fade": {"curves": [{"property": "alpha", "keys": [[0, 1], [1, 0]]}]}}})");
  // Halfway through a fade from 1 to 0 the alpha is 0.5.
  world.RunFrames(5, 0.1f);
  EXPECT_NEAR(listener->tint.a, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, ColourCurvesFollowComponentsAddedAndRemovedDuringPlayback) {
  Load(R"({"clips": {"fade": {"curves": [{"property": "alpha", "keys": [[0, 1], [1, 0]]}]}}})");
  world.RunFrames(2, 0.1f);
  // Changes the component list after the animator has already gathered its colour targets, so the
  // gathered list has to be rebuilt. The five frames in all again end at 0.5 s.
  auto* later = obj->AddComponent<Listener>();
  Destroy(listener);  // its entry must not be used once it is gone
  world.RunFrames(3, 0.1f);
  EXPECT_NEAR(later->tint.a, 0.5f, 1e-4f);
}

// The "any" transition stands first, so the destroy trigger wins over the others when several
// could fire. The one from "appear" carries no conditions and is the subject of a test of its own.
constexpr const char* kPiece = R"({
  "parameters": {"destroy": "trigger", "package_idle": "bool", "color": "int"},
  "default": "idle",
  "clips": {
    "idle": {"length": 1, "loop": true},
    "appear": {"length": 0.2},
    "destroy": {"length": 0.3, "events": [{"time": 0.3, "function": "Finished"}]},
    "package": {"length": 1, "loop": true},
    "red": {"length": 1}
  },
  "transitions": [
    {"from": "any", "to": "destroy", "conditions": [{"parameter": "destroy"}]},
    {"from": "idle", "to": "package", "conditions": [{"parameter": "package_idle"}]},
    {"from": "package", "to": "idle", "conditions": [{"parameter": "package_idle", "value": false}]},
    {"from": "idle", "to": "red", "conditions": [{"parameter": "color", "equals": 2}]},
    {"from": "appear", "to": "idle"}
  ]
})";

TEST_F(AnimatorTest, TriggersBoolsAndIntegersSelectClips) {
  Load(kPiece);
  EXPECT_EQ(animator->currentState(), "idle");
  animator->SetBool("package_idle", true);
  // One frame is enough, because transitions are checked at the start of each advance.
  world.RunFrames(1);
  EXPECT_EQ(animator->currentState(), "package");
  animator->SetBool("package_idle", false);
  world.RunFrames(1);
  EXPECT_EQ(animator->currentState(), "idle");
  animator->SetInteger("color", 2);
  // The first frame makes the switch and the next two move the clip. The value stays 2 throughout,
  // so a restart in each frame would show as a time of 0.
  world.RunFrames(3);
  EXPECT_EQ(animator->currentState(), "red");  // and does not restart itself every frame
  EXPECT_GT(animator->stateTime(), 0.0f);
  animator->SetTrigger("destroy");
  world.RunFrames(1);
  EXPECT_EQ(animator->currentState(), "destroy");
  // If the trigger stayed set, the transition from "any" would enter "destroy" again in each frame
  // and the clip would never reach its event at 0.3 s.
  world.RunFrames(30);
  EXPECT_EQ(animator->currentState(), "destroy");  // the trigger was used up
  EXPECT_EQ(listener->events.size(), 1u);
}

TEST_F(AnimatorTest, ATransitionWithoutConditionsWaitsForTheClipEnd) {
  Load(kPiece);
  animator->Play("appear");
  world.RunFrames(1, 0.1f);
  EXPECT_EQ(animator->currentState(), "appear");
  // The clip is 0.2 s long. The second frame checks transitions at 0.1 s and then moves to the
  // end; the third sees the end and switches, hence two more frames.
  world.RunFrames(2, 0.1f);
  EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, ReactivationRestartsTheDefaultState) {
  Load(kPiece);
  animator->Play("red");
  obj->SetActive(false);
  obj->SetActive(true);
  // No frame runs in between: enabling the object enters the default state itself.
  EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, ScaledTimeFreezesUnlessAskedForUnscaled) {
  Load(kAppear);
  Time::timeScale(0.0f);
  // With a time scale of 0 the scaled step is 0, so two seconds of frames leave the clip where it
  // is.
  world.RunFrames(20, 0.1f);
  EXPECT_TRUE(listener->events.empty());
  animator->unscaledTime(true);
  // Eleven unscaled steps make 1.1 s, just past the event at 1.0.
  world.RunFrames(11, 0.1f);
  EXPECT_EQ(listener->events.size(), 1u);
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsLogged) {
  Load(R"({"clips": {"a": {"length": 0.1, "events": [{"time": 0.1, "function": "Nobody"}]}}})");
  // The frames go on past the event at 0.1 s, so the single log entry also shows that an event
  // without a receiver is not tried again.
  world.RunFrames(3, 0.1f);
  EXPECT_EQ(world.log().Count("event \"Nobody\" of clip \"a\" on \"Board\" has no receiver"), 1);
}

// A one-shot clip whose end events are still due when something leaves it for another state.
constexpr const char* kInterrupted = R"({
  "parameters": {"hit": "trigger"},
  "default": "show",
  "clips": {
    "show": {"length": 1, "events": [{"time": 0.2, "function": "Mark", "arg": 2},
                                     {"time": 1, "function": "Finished"},
                                     {"time": 1.5, "function": "Mark", "arg": 15}]},
    "other": {"length": 1, "loop": true},
    "hop": {"length": 0.5, "events": [{"time": 0.1, "function": "Go", "arg": "other"},
                                      {"time": 0.5, "function": "Mark", "arg": 5}]},
    "bounce": {"length": 0.5, "events": [{"time": 0.5, "function": "Go", "arg": "other"},
                                         {"time": 0.5, "function": "Mark", "arg": 5}]}
  },
  "transitions": [{"from": "any", "to": "other", "conditions": [{"parameter": "hit"}]}]
})";

// One way of leaving the clip "show", with what must be heard over the whole run.
struct LeaveCase {
  const char* name;
  // A plain function pointer, so the lambdas in the cases cannot capture anything and get all they
  // need as arguments.
  void (*leave)(Animator&, TestWorld&);
  std::vector<std::string> events;  // everything the listener heard, in order
};

class AnimatorEndEvents : public AnimatorTest, public ::testing::WithParamInterface<LeaveCase> {};

// Whatever leaves the clip, each end event arrives exactly once over the whole run; events
// before the end that were skipped stay skipped.
TEST_P(AnimatorEndEvents, FireOncePerPass) {
  Load(kInterrupted);
  // Stops at 0.1 s, before the first event at 0.2, so "Mark 2" is heard only if "show" later plays
  // through that point.
  world.RunFrames(1, 0.1f);
  // For "hop", leaving "show" first sends "Finished" and "Mark 15". At 0.1 s "Go" switches to
  // "other", and leaving "hop" sends its end event "Mark 5". In "bounce" the "Go" is itself an end
  // event: it counts as fired before its handler runs, so only "Mark 5" is left to send.
  GetParam().leave(*animator, world);
  // Three seconds are enough for any one-shot clip here to reach its end, and for a repeated event
  // to show up.
  world.RunFrames(30, 0.1f);
  std::vector<std::string> heard;
  // Without an '@' find gives npos, and substr then keeps the whole text.
  for (const std::string& e : listener->events) heard.push_back(e.substr(0, e.find('@')));
  EXPECT_EQ(heard, GetParam().events);
}

// The lambda at the end uses each case's name in the test name; googletest requires these to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Leaving, AnimatorEndEvents,
    ::testing::Values(
        LeaveCase{"ATransition",
                  [](Animator& a, TestWorld&) { a.SetTrigger("hit"); },
                  {"Finished", "Mark 15"}},
        LeaveCase{"PlayOfAnotherState",
                  [](Animator& a, TestWorld&) { a.Play("other"); },
                  {"Finished", "Mark 15"}},
        LeaveCase{"NothingReachesTheEnd",
                  [](Animator&, TestWorld&) {},
                  {"Mark 2", "Finished", "Mark 15"}},
        // A restart is a new pass: its end comes later, and only then fires.
        LeaveCase{"ReplayingTheSameState",
                  [](Animator& a, TestWorld& w) {
                    // Each Play starts again from 0 and only 0.1 s passes between them, so the
                    // event at 0.2 is not reached until the last pass and is heard once.
                    a.Play("show");
                    w.RunFrames(1, 0.1f);
                    a.Play("show");
                  },
                  {"Mark 2", "Finished", "Mark 15"}},
        LeaveCase{"EnteringAtTheEnd",
                  [](Animator& a, TestWorld&) { a.Play("show", 1.0f); },
                  {"Finished", "Mark 15"}},
        // Deactivation resets the animator; the clip starts over and ends normally.
        LeaveCase{"DeactivatingTheObject",
                  [](Animator& a, TestWorld&) {
                    // The switch off and on happens without a frame in between, so no time passes
                    // while the object is inactive.
                    a.gameObject().SetActive(false);
                    a.gameObject().SetActive(true);
                  },
                  {"Mark 2", "Finished", "Mark 15"}},
        // An event before the end that switches state: the end events follow at once.
        LeaveCase{"AnEventHandlerBeforeTheEnd",
                  [](Animator& a, TestWorld&) { a.Play("hop"); },
                  {"Finished", "Mark 15", "Go other", "Mark 5"}},
        // An end event's own switch does not repeat it, and the rest of the end still comes.
        LeaveCase{"AnEndEventHandler",
                  [](Animator& a, TestWorld&) { a.Play("bounce"); },
                  {"Finished", "Mark 15", "Go other", "Mark 5"}}),
    [](const ::testing::TestParamInfo<LeaveCase>& c) { return std::string(c.param.name); });

TEST_F(AnimatorTest, StatesSwitchingFromTheirEndEventsForeverAreCut) {
  // Leaving a plays a again, which leaves b, which plays b again, which leaves a...
  Load(R"({"clips": {"a": {"length": 1, "events": [{"time": 1, "function": "Go", "arg": "a"}]},
                     "b": {"length": 1, "events": [{"time": 1, "function": "Go", "arg": "b"}]}}})");
  // Every handler's Play leaves the other state and so nests one level deeper, until the depth
  // limit of 16 refuses the next set of end events. Each clip has a single event, so nothing more
  // is sent while the calls return, and the message appears once.
  animator->Play("b");
  EXPECT_EQ(world.log().Count("states keep switching from their end events"), 1);
  // Only 0.3 s, too short to reach an end event at 1 s and start the chain again.
  world.RunFrames(3, 0.1f);  // and the animator goes on
}

// Controller descriptions that must be refused, with the reason in the log.
struct BadController {
  const char* json;
  // A part of the expected log message, not all of it.
  const char* reason;
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerErrors, AreRefusedWithAReason) {
  // No animator is involved; the world is there for its log, which is where the parser's reason
  // must appear.
  TestWorld world;
  auto ctl = AnimatorController::FromJson(nlohmann::json::parse(GetParam().json), "where");
  EXPECT_FALSE(ctl.has_value());
  // These cases have no names of their own, so a failure prints the description that caused it.
  EXPECT_TRUE(world.log().Contains(GetParam().reason)) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(
    Data, AnimatorControllerErrors,
    ::testing::Values(
        BadController{R"({"clips": {"a": {"curves": [{"property": "wobble", "keys": [[0, 1]]}]}}})",
                      "unknown property \"wobble\""},
        BadController{R"({"clips": {"a": {"curves": [{"property": "alpha", "keys": [1]}]}}})",
                      "each key must be [time, value]"},
        BadController{R"({"clips": {"a": {}}, "transitions": [{"to": "b"}]})",
                      "unknown state \"b\""},
        BadController{R"({"clips": {"a": {}}, "transitions": [{"to": "a",
                        "conditions": [{"parameter": "x"}]}]})",
                      "undeclared parameter \"x\""},
        BadController{R"({"parameters": {"x": "number"}})", "needs a kind"},
        BadController{R"({"clips": {"a": {}}, "default": "b"})", "must name one of the clips"},
        BadController{R"({"clips": {"a": {"events": [{"time": 1}]}}})",
                      "needs a \"time\" and a \"function\""}));

}  // namespace
}  // namespace engine
