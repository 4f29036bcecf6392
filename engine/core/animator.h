// The Animator component: plays the clips of a controller on its object (and children named by
// curve paths), fires clip events into the object's components by method name, and switches
// clips through parameters and transitions. Animators advance once per frame after the routines,
// by scaled time (or unscaled, when asked) times `speed`; speed 0 halts the clip where it is.
// The events at the end of a one-shot clip fire once per pass: when the clip reaches its end, or,
// when a transition or Play switches to another state first, right after that switch. Restarting
// the same state begins a new pass (its end comes later); deactivation resets without events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/field_reader.h"
#include "engine/core/handle.h"

namespace engine {

class Colored;

class Animator : public Component {
 public:
  // --- Data ---
  void controller(AnimatorController c);
  const AnimatorController& controller() const { return controller_; }
  // Adds (or replaces) a state with this clip; the first state added becomes the default.
  void AddClip(AnimationClip clip);
  void AddTransition(AnimatorTransition t) {
    controller_.transitions.push_back(std::move(t));
    transitionsSettled_ = false;
  }
  void AddParameter(AnimatorParameter p);

  // --- Playback ---
  float speed() const { return speed_; }
  void speed(float value) { speed_ = value; }
  bool unscaledTime() const { return unscaledTime_; }
  void unscaledTime(bool value) { unscaledTime_ = value; }
  // Switches to `state` at once, at `normalizedTime` (0..1) of its clip. Unknown states log.
  void Play(std::string_view state, float normalizedTime = 0.0f);
  const std::string& currentState() const;
  bool IsInState(std::string_view state) const { return currentState() == state; }
  float stateTime() const { return time_; }  // seconds into the current clip
  float normalizedTime() const;              // time / length; 1 at the end of a one-shot clip
  // A one-shot clip that has reached its end (looping clips never finish).
  bool isFinished() const;

  // --- Parameters (names must be declared, otherwise logged once and ignored) ---
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  // Advances every enabled animator; called by the frame loop once per frame.
  static void UpdateAll(float scaledDelta, float unscaledDelta);

  // Reads "controller" (resource path or inline object), "speed" and "unscaledTime".
  static void ReadFields(Animator& animator, FieldReader& fields);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Binding {
    ObjectRef target;
    bool resolved = false;
    // The target's colour components, gathered at componentsVersion (0: not yet).
    uint64_t coloredVersion = 0;
    std::vector<Colored*> colored;
  };
  void Advance(float delta);
  bool TryTransitions();
  void Enter(int stateIndex, float normalizedTime);
  // Enter, for a switch made by playback (Play or a transition): a one-shot clip left for
  // another state before its end still delivers the end events it had not fired.
  void SwitchTo(int stateIndex, float normalizedTime);
  void FireEndEventsOf(const AnimationClip& clip, size_t alreadyFired);
  // Fires events in (from, to]; stops early if the speed drops to 0 or the state changes.
  // Returns false when playback stopped inside the range (time_ moved to that event).
  bool FireEvents(float from, float to, bool includeStart);
  void ApplyCurves();
  static const std::vector<Colored*>& ColoredOf(GameObject& target, Binding& binding);
  void ResetParameters();
  void ResolveIndices();
  int FindState(std::string_view name) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool UsesTrigger(const AnimatorTransition& t) const;
  int FindParameter(std::string_view name, AnimatorParameterKind kind) const;
  void WarnUnknownParameter(std::string_view name) const;
  void SetValue(int index, float value);  // a parameter value; transitions are checked again

  AnimatorController controller_;
  std::vector<float> values_;      // parameter values, by index in controller_.parameters
  std::vector<Binding> bindings_;  // per curve of the current state
  int state_ = -1;
  float time_ = 0.0f;
  bool startPending_ = false;  // events at the entry time still to fire
  size_t endEventsFired_ = 0;  // end events of the current pass fired so far
  int leaveDepth_ = 0;         // end-event handlers that switch state again, nested
  uint64_t enterCount_ = 0;    // changes whenever a state is entered
  float speed_ = 1.0f;
  bool unscaledTime_ = false;
  int32_t activeIndex_ = -1;
  // The last transition check found none, and nothing it depends on has changed since.
  bool transitionsSettled_ = false;
};

}  // namespace engine
