// The Animator: state playback, events, parameters and transitions.
#include "engine/core/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/colored.h"
#include "engine/core/log.h"
#include "engine/core/message.h"

namespace engine {

namespace {

// Each enabled animator owns one slot, and its activeIndex_ is the position of that slot.
// Disabling puts null into the slot instead of erasing it, so a walk in UpdateAll keeps its place
// and the other indices stay right until the list is compacted.
std::vector<Animator*> activeAnimators;
// Number of null slots in activeAnimators; while it is 0, UpdateAll skips the compaction.
size_t emptySlots = 0;
bool updatingAll = false;

// A looping clip far shorter than a frame would loop many times per frame; past this many loops
// the rest of the frame's time is skipped without events.
constexpr int kMaxLoopsPerFrame = 100;

// currentState() returns a reference, so the empty name it gives when there is no state has to
// outlive the call.
const std::string kNoState;

// End-event handlers that themselves switch state nest; past this depth (two states switching
// to each other from their end events) the chain is cut and logged.
constexpr int kMaxLeaveDepth = 16;

// Index of the first event at or after the end of a one-shot clip (events are sorted by time);
// the events from there on are the clip's end events. Looping clips have none.
size_t FirstEndEvent(const AnimationClip& clip) {
  // Returning the event count makes "first end event + fired < count" false for loops, so leaving
  // a looping clip delivers nothing.
  if (clip.loop) return clip.events.size();
  // Walks back from the last event, which is right only because the list is sorted. With length 1
  // and events at 0.2, 1 and 1.5 it stops at index 1, so the last two are end events.
  size_t i = clip.events.size();
  while (i > 0 && clip.events[i - 1].time >= clip.length) --i;
  return i;
}

// `colored` gives the target's colour components; asked for by colour properties only.
template <class ColoredList>
void ApplyProperty(GameObject& target, AnimatedProperty property, float v, ColoredList&& colored) {
  Transform& t = target.transform();
  // Reads the colour, changes one channel and writes it back, so separate curves for red and alpha
  // on one target do not overwrite each other.
  auto setColor = [&colored](auto change) {
    for (Colored* c : colored()) {
      Color col = c->color();
      change(col);
      c->color(col);
    }
  };
  // Each single-axis case reads the current vector and replaces one component; curves for x and y
  // can then run in the same pass, and axes without a curve keep what other code gave them.
  switch (property) {
    case AnimatedProperty::PositionX: {
      Vector3 p = t.localPosition();
      t.localPosition({v, p.y, p.z});
      break;
    }
    case AnimatedProperty::PositionY: {
      Vector3 p = t.localPosition();
      t.localPosition({p.x, v, p.z});
      break;
    }
    case AnimatedProperty::PositionZ: {
      Vector3 p = t.localPosition();
      t.localPosition({p.x, p.y, v});
      break;
    }
    case AnimatedProperty::ScaleX: {
      Vector3 s = t.localScale();
      t.localScale({v, s.y, s.z});
      break;
    }
    case AnimatedProperty::ScaleY: {
      Vector3 s = t.localScale();
      t.localScale({s.x, v, s.z});
      break;
    }
    case AnimatedProperty::ScaleZ: {
      Vector3 s = t.localScale();
      t.localScale({s.x, s.y, v});
      break;
    }
    // One value drives x and y together, while z keeps its present scale.
    case AnimatedProperty::ScaleXY:
      t.localScale({v, v, t.localScale().z});
      break;
    case AnimatedProperty::Rotation:
      t.localRotation(v);
      break;
    case AnimatedProperty::ColorR:
      setColor([v](Color& c) { c.r = v; });
      break;
    case AnimatedProperty::ColorG:
      setColor([v](Color& c) { c.g = v; });
      break;
    case AnimatedProperty::ColorB:
      setColor([v](Color& c) { c.b = v; });
      break;
    case AnimatedProperty::Alpha:
      setColor([v](Color& c) { c.a = v; });
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Data

void Animator::controller(AnimatorController c) {
  // Names are resolved once the clips are in place, and the old state index is dropped because it
  // pointed into the previous list. Only a registered animator enters the default state here; a
  // disabled one does so in OnEnable.
  controller_ = std::move(c);
  for (auto& clip : controller_.states) clip.Normalize();
  ResolveIndices();
  ResetParameters();
  state_ = -1;
  if (activeIndex_ >= 0) Enter(FindState(controller_.defaultState), 0.0f);
}

// Replacing a clip keeps its index, so state_ and the resolved transitions still point at the
// right entry. If the replaced clip is the one playing, it is entered again from 0, since time_,
// bindings_ and the end-event count belong to the old clip.
void Animator::AddClip(AnimationClip clip) {
  clip.Normalize();
  int existing = FindState(clip.name);
  if (existing >= 0) {
    controller_.states[static_cast<size_t>(existing)] = std::move(clip);
    if (existing == state_) Enter(state_, 0.0f);
  } else {
    controller_.states.push_back(std::move(clip));
  }
  ResolveIndices();
  // Covers the first clip added to an enabled animator that had nothing to play; with an empty
  // default name FindState gives index 0.
  if (state_ < 0 && activeIndex_ >= 0) Enter(FindState(controller_.defaultState), 0.0f);
}

// values_ runs parallel to controller_.parameters, so both grow together. Values already set are
// kept, unlike in ResetParameters, and indices are resolved again because a condition may name the
// new parameter.
void Animator::AddParameter(AnimatorParameter p) {
  controller_.parameters.push_back(std::move(p));
  values_.push_back(controller_.parameters.back().defaultValue);
  ResolveIndices();
}

// Turns the names in transitions and conditions into indices, so the per-frame check compares no
// strings. It must run after any change to the states or parameters.
void Animator::ResolveIndices() {
  transitionsSettled_ = false;
  for (auto& t : controller_.transitions) {
    // A source index of -1 matches whatever state is current.
    t.fromIndex = (t.from.empty() || t.from == "any") ? -1 : FindState(t.from);
    t.toIndex = FindState(t.to);
    for (auto& c : t.conditions) {
      // A condition left at -1 never holds, which keeps its transition from firing.
      c.parameterIndex = -1;
      for (size_t i = 0; i < controller_.parameters.size(); ++i) {
        if (controller_.parameters[i].name == c.parameter) c.parameterIndex = static_cast<int>(i);
      }
    }
  }
}

// An empty name means the first state, which is how a controller without a named default starts.
// The result is -1 when there are no states or the name is unknown; with duplicate names the first
// one wins.
int Animator::FindState(std::string_view name) const {
  const auto& states = controller_.states;
  if (name.empty()) return states.empty() ? -1 : 0;
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Animator::OnEnable() {
  // Enabling starts afresh: parameters return to their defaults and the default state begins at 0,
  // whatever was playing before. An animator enabled from a handler during UpdateAll lands behind
  // the count taken there and first advances in the next frame.
  ResetParameters();
  activeIndex_ = static_cast<int32_t>(activeAnimators.size());
  activeAnimators.push_back(this);
  Enter(FindState(controller_.defaultState), 0.0f);
}

// The slot is cleared only if it still holds this animator. Setting activeIndex_ to -1 makes a
// second call harmless, which OnDestroy relies on, and tells FireEvents that a handler switched
// the animator off.
void Animator::OnDisable() {
  if (activeIndex_ >= 0 && static_cast<size_t>(activeIndex_) < activeAnimators.size() &&
      activeAnimators[static_cast<size_t>(activeIndex_)] == this) {
    activeAnimators[static_cast<size_t>(activeIndex_)] = nullptr;
    ++emptySlots;
  }
  activeIndex_ = -1;
}

void Animator::OnDestroy() {
  OnDisable();
}

void Animator::ReadFields(Animator& animator, FieldReader& fields) {
  if (const nlohmann::json* c = fields.Get("controller")) {
    // A description that fails to parse leaves the present controller in place.
    if (auto ctl = AnimatorController::FromJson(*c, fields.where())) {
      animator.controller(std::move(*ctl));
    }
  }
  fields.Read("speed", animator.speed_);
  fields.Read("unscaledTime", animator.unscaledTime_);
}

// ---------------------------------------------------------------------------------------------
// Playback

void Animator::Play(std::string_view state, float normalizedTime) {
  int index = FindState(state);
  // FindState would take an empty name for the first state, so it is refused here explicitly.
  if (index < 0 || state.empty()) {
    LogWarning("Animator: \"", name(), "\" has no state \"", state, "\"");
    return;
  }
  SwitchTo(index, normalizedTime);
}

// The result refers into controller_.states: copy it if it must survive a new controller or an
// added clip.
const std::string& Animator::currentState() const {
  return state_ >= 0 ? controller_.states[static_cast<size_t>(state_)].name : kNoState;
}

float Animator::normalizedTime() const {
  if (state_ < 0) return 0.0f;
  float len = controller_.states[static_cast<size_t>(state_)].length;
  // A clip without length counts as complete, which also avoids dividing by zero.
  return len > 0.0f ? time_ / len : 1.0f;
}

bool Animator::isFinished() const {
  if (state_ < 0) return true;
  const AnimationClip& clip = controller_.states[static_cast<size_t>(state_)];
  return !clip.loop && time_ >= clip.length;
}

// Starts a pass of a state, or leaves the animator without one when the index is -1. The counter
// goes up in both cases, since FireEvents compares it to notice that a handler changed the state.
// Setting state_, time_ and bindings_ has to come before ApplyCurves, which reads all three.
void Animator::Enter(int stateIndex, float normalizedTime) {
  ++enterCount_;
  transitionsSettled_ = false;
  state_ = stateIndex;
  endEventsFired_ = 0;
  if (state_ < 0) return;
  const AnimationClip& clip = controller_.states[static_cast<size_t>(state_)];
  float t = std::clamp(normalizedTime, 0.0f, 1.0f);
  // Entering a 2 s clip at 0.5 starts it at 1.0 s; values outside 0..1 are clamped first.
  time_ = t * clip.length;
  startPending_ = true;  // events at the entry point belong to this pass
  // Fresh bindings make each pass look up its targets again, so children added or renamed since
  // the last one are found.
  bindings_.assign(clip.curves.size(), Binding{});
  ApplyCurves();  // the first pose shows at once
}

// The new state is entered before the old clip's end events go out. Handlers therefore see the new
// state, and a switch made by a handler is not overwritten afterwards by this one.
void Animator::SwitchTo(int stateIndex, float normalizedTime) {
  const int left = state_;
  if (left < 0 || left == stateIndex) {  // nothing left, or a restart: a new pass of the clip
    Enter(stateIndex, normalizedTime);
    return;
  }
  const AnimationClip& leftClip = controller_.states[static_cast<size_t>(left)];
  // Read before Enter, which sets the counter back to 0 for the new pass.
  const size_t fired = endEventsFired_;
  // With three events of which the last two are end events, 1 + 0 < 3 means some are due, while 1
  // + 2 < 3 is false and nothing is left to send.
  const bool endDue = FirstEndEvent(leftClip) + fired < leftClip.events.size();
  if (!endDue) {
    Enter(stateIndex, normalizedTime);
    return;
  }
  AnimationClip copy = leftClip;  // handlers may replace the controller
  Enter(stateIndex, normalizedTime);
  FireEndEventsOf(copy, fired);
}

// Sends the end events from alreadyFired onward, and goes on even when one of the handlers
// switches state again. The clip must outlive the handlers, so the caller passes a copy.
// endEventsFired_ is left alone because it already belongs to the new state.
void Animator::FireEndEventsOf(const AnimationClip& clip, size_t alreadyFired) {
  if (leaveDepth_ >= kMaxLeaveDepth) {
    LogError("Animator: end events of clip \"", clip.name, "\" on \"", name(),
             "\" not fired: states keep switching from their end events");
    return;
  }
  ++leaveDepth_;
  for (size_t i = FirstEndEvent(clip) + alreadyFired; i < clip.events.size(); ++i) {
    const AnimationEvent& ev = clip.events[i];
    if (SendMessage(gameObject(), ev.function, ev.arg) == 0) {
      LogWarning("Animator: event \"", ev.function, "\" of clip \"", clip.name, "\" on \"", name(),
                 "\" has no receiver");
    }
  }
  --leaveDepth_;
}

// Moves playback by one frame. Transitions are checked before time moves, and before the speed
// test, so a halted animator can still switch. A switch uses up the frame: the new state shows its
// entry pose and starts moving in the next one.
void Animator::Advance(float delta) {
  if (state_ < 0) return;
  if (!transitionsSettled_ && TryTransitions()) return;
  if (speed_ <= 0.0f) return;  // halted where it is
  float d = delta * speed_;
  const AnimationClip& clip = controller_.states[static_cast<size_t>(state_)];
  // Kept as a value, because handlers run by FireEvents may change the list that clip refers into.
  float len = clip.length;
  // Taken before any handler can run.
  uint64_t entered = enterCount_;
  // A looping clip of length 0 takes the other branch, where the step is clamped to 0; here it
  // would never use up the remaining time.
  if (clip.loop && len > 0.0f) {
    float pos = time_;
    float remaining = d;
    bool includeStart = startPending_;
    // Splits the step at each loop end. With length 1, time 0.9 and a step of 0.3, it fires (0.9,
    // 1], wraps with 0.2 left, fires [0, 0.2] and stores 0.2.
    for (int loops = 0;; ++loops) {
      float end = pos + remaining;
      if (end < len) {
        if (!FireEvents(pos, end, includeStart)) return;
        time_ = end;
        break;
      }
      if (!FireEvents(pos, len, includeStart)) return;
      remaining = end - len;
      pos = 0.0f;
      // After a wrap, events at time 0 belong to the new loop and must be included.
      includeStart = true;
      if (loops >= kMaxLoopsPerFrame) {
        time_ = std::fmod(remaining, len);
        break;
      }
    }
  } else {
    // Clamping makes the final step end exactly on the length, the same value end events are
    // clamped to, so their comparison in FireEvents holds without a tolerance.
    float end = std::min(time_ + d, len);
    // A clip entered at its very end has no time left to move but still owes the events there,
    // hence the check of startPending_.
    if (end <= time_ && !startPending_) return;  // at the end already
    if (!FireEvents(time_, end, startPending_)) return;
    time_ = end;
  }
  if (entered == enterCount_) ApplyCurves();
}

bool Animator::FireEvents(float from, float to, bool includeStart) {
  // Cleared before any handler runs: a handler that enters a state sets the flag for that new
  // pass, and clearing it later would lose that.
  startPending_ = false;
  const uint64_t entered = enterCount_;
  const int state = state_;
  const size_t count = controller_.states[static_cast<size_t>(state)].events.size();
  const size_t firstEnd = FirstEndEvent(controller_.states[static_cast<size_t>(state)]);
  for (size_t i = 0; i < count; ++i) {
    // Fetched again for each event, because a handler may add a clip, which can move the states in
    // memory without entering a new one.
    const AnimationClip& clip = controller_.states[static_cast<size_t>(state)];
    const AnimationEvent& ev = clip.events[i];
    float t = std::min(ev.time, clip.length);  // events past the end fire at the end
    // The start is left out because the previous step already covered it: an event at 0.5 fires in
    // (0.4, 0.5] and not again in (0.5, 0.6].
    bool inRange = (t > from || (includeStart && t >= from)) && t <= to;
    if (!inRange) continue;
    std::string function = ev.function;  // a handler may replace the controller
    MessageArg arg = ev.arg;
    std::string clipName = clip.name;
    // Counted before the call: a handler that switches state must not get this event again.
    if (i >= firstEnd) endEventsFired_ = i - firstEnd + 1;
    if (SendMessage(gameObject(), function, arg) == 0) {
      LogWarning("Animator: event \"", function, "\" of clip \"", clipName, "\" on \"", name(),
                 "\" has no receiver");
    }
    // False tells Advance to store neither time nor pose, which now belong to the new state.
    if (enterCount_ != entered) return false;  // the handler switched state
    if (activeIndex_ < 0) return false;        // the handler disabled this animator
    if (speed_ <= 0.0f) {                      // the handler halted playback here
      // Time stops at the event rather than at the end of the step, and since Advance returns
      // without applying curves, the pose for that moment is set here.
      time_ = t;
      ApplyCurves();
      return false;
    }
  }
  return true;
}

// Writes the pose at time_ to all targets. A target is looked up at its curve's first use in a
// pass, and resolved is set even when the lookup fails, so a missing child is logged once per pass
// and not every frame.
void Animator::ApplyCurves() {
  if (state_ < 0) return;
  const AnimationClip& clip = controller_.states[static_cast<size_t>(state_)];
  for (size_t i = 0; i < clip.curves.size() && i < bindings_.size(); ++i) {
    const AnimationCurve& curve = clip.curves[i];
    Binding& b = bindings_[i];
    if (!b.resolved) {
      b.resolved = true;
      b.target = curve.path.empty() ? &gameObject() : gameObject().FindChild(curve.path);
      if (!b.target) {
        LogWarning("Animator: clip \"", clip.name, "\" on \"", name(), "\" animates missing \"",
                   curve.path, "\"");
      }
    }
    if (GameObject* target = b.target.get()) {
      ApplyProperty(
          *target, curve.property, curve.Evaluate(time_),
          [target, &b]() -> const std::vector<Colored*>& { return ColoredOf(*target, b); });
    }
  }
}

const std::vector<Colored*>& Animator::ColoredOf(GameObject& target, Binding& binding) {
  // Kept while the target's component list is unchanged: the casts would cost every frame.
  if (binding.coloredVersion != target.componentsVersion()) {
    // The list holds plain pointers, so it is rebuilt from nothing when components come or go;
    // keeping old entries could leave pointers to removed ones.
    binding.colored.clear();
    for (const auto& component : target.components()) {
      if (auto* c = dynamic_cast<Colored*>(component.get())) binding.colored.push_back(c);
    }
    binding.coloredVersion = target.componentsVersion();
  }
  return binding.colored;
}

// ---------------------------------------------------------------------------------------------
// Transitions and parameters

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold, so an empty list passes.
  for (const auto& c : t.conditions) {
    if (c.parameterIndex < 0) return false;
    float v = values_[static_cast<size_t>(c.parameterIndex)];
    using Mode = AnimatorCondition::Mode;
    bool ok = false;
    switch (c.mode) {
      case Mode::If:
        ok = v != 0.0f;
        break;
      case Mode::IfNot:
        ok = v == 0.0f;
        break;
      case Mode::Equals:
        ok = v == c.threshold;
        break;
      case Mode::NotEqual:
        ok = v != c.threshold;
        break;
      case Mode::Greater:
        ok = v > c.threshold;
        break;
      case Mode::Less:
        ok = v < c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::UsesTrigger(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    if (c.parameterIndex >= 0 &&
        controller_.parameters[static_cast<size_t>(c.parameterIndex)].kind ==
            AnimatorParameterKind::Trigger) {
      return true;
    }
  }
  return false;
}

// Takes the first transition in list order that may leave the current state, so order is priority.
// Needs a valid state_, which Advance checks beforehand.
bool Animator::TryTransitions() {
  bool timeDependent = false;
  for (const AnimatorTransition& t : controller_.transitions) {
    if (t.toIndex < 0) continue;
    if (t.fromIndex >= 0 && t.fromIndex != state_) continue;
    // Noted even if the transition is then rejected: its answer can change as time passes, so the
    // check must run again next frame.
    timeDependent = timeDependent || t.hasExitTime;
    // From "any" a state does not restart itself on a lasting condition, only on a trigger.
    if (t.fromIndex < 0 && t.toIndex == state_ && !UsesTrigger(t)) continue;
    if (t.hasExitTime) {
      const AnimationClip& clip = controller_.states[static_cast<size_t>(state_)];
      float progress = clip.length > 0.0f ? time_ / clip.length : 1.0f;
      // For a looping clip the progress is that of the current loop.
      if (clip.loop && clip.length > 0.0f) progress = std::fmod(time_, clip.length) / clip.length;
      // The tolerance absorbs float rounding, so a progress of 0.9999995 satisfies an exit time of
      // 1.
      if (progress + 1e-6f < t.exitTime) continue;
    }
    if (!ConditionsHold(t)) continue;
    for (const auto& c : t.conditions) {  // triggers are used up by the transition they fire
      // The index is valid here, since ConditionsHold refuses undeclared parameters. Triggers are
      // cleared before SwitchTo so that one set again by an end-event handler is not lost.
      const auto& p = controller_.parameters[static_cast<size_t>(c.parameterIndex)];
      if (p.kind == AnimatorParameterKind::Trigger) {
        values_[static_cast<size_t>(c.parameterIndex)] = 0.0f;
      }
    }
    // Handlers run inside this call may replace the controller, so t must not be touched after it.
    SwitchTo(t.toIndex, 0.0f);
    return true;
  }
  // Without exit times the outcome depends only on the state and the parameters: it stays
  // "none" until one of them changes.
  transitionsSettled_ = !timeDependent;
  return false;
}

void Animator::ResetParameters() {
  transitionsSettled_ = false;
  values_.resize(controller_.parameters.size());
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = controller_.parameters[i].defaultValue;
}

// Name and kind must both match: asking for a Bool under the name of an Int logs a warning and
// gives -1.
int Animator::FindParameter(std::string_view name, AnimatorParameterKind kind) const {
  for (size_t i = 0; i < controller_.parameters.size(); ++i) {
    const auto& p = controller_.parameters[i];
    if (p.name == name && p.kind == kind) return static_cast<int>(i);
  }
  WarnUnknownParameter(name);
  return -1;
}

// Clearing the settled flag makes the next Advance look at the transitions again; a value written
// without it could go unnoticed.
void Animator::SetValue(int index, float value) {
  values_[static_cast<size_t>(index)] = value;
  transitionsSettled_ = false;
}

void Animator::WarnUnknownParameter(std::string_view parameter) const {
  LogWarning("Animator: \"", name(), "\" has no parameter \"", parameter, "\" of that kind");
}

void Animator::SetTrigger(std::string_view n) {
  // A trigger is stored as 1 and stays set until a transition uses it, ResetTrigger clears it or
  // the parameters are reset.
  if (int i = FindParameter(n, AnimatorParameterKind::Trigger); i >= 0) SetValue(i, 1.0f);
}
void Animator::ResetTrigger(std::string_view n) {
  if (int i = FindParameter(n, AnimatorParameterKind::Trigger); i >= 0) SetValue(i, 0.0f);
}
void Animator::SetBool(std::string_view n, bool value) {
  if (int i = FindParameter(n, AnimatorParameterKind::Bool); i >= 0) SetValue(i, value ? 1.f : 0.f);
}
bool Animator::GetBool(std::string_view n) const {
  int i = FindParameter(n, AnimatorParameterKind::Bool);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}
void Animator::SetInteger(std::string_view n, int value) {
  if (int i = FindParameter(n, AnimatorParameterKind::Int); i >= 0) {
    // Parameters share one float array, so integers are exact only up to 16777216 in magnitude.
    SetValue(i, static_cast<float>(value));
  }
}
int Animator::GetInteger(std::string_view n) const {
  int i = FindParameter(n, AnimatorParameterKind::Int);
  return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}
void Animator::SetFloat(std::string_view n, float value) {
  if (int i = FindParameter(n, AnimatorParameterKind::Float); i >= 0) {
    SetValue(i, value);
  }
}
float Animator::GetFloat(std::string_view n) const {
  int i = FindParameter(n, AnimatorParameterKind::Float);
  return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The per-frame pass

void Animator::UpdateAll(float scaledDelta, float unscaledDelta) {
  updatingAll = true;
  // Taken once, and the slots are walked by index, because handlers may append animators and so
  // move the vector's storage.
  const size_t count = activeAnimators.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* a = activeAnimators[i];
    // Checked at each animator's turn, since the handlers of an earlier one may have disabled or
    // destroyed it.
    if (!a || a->isDestroyRequested() || !a->isActiveAndEnabled()) continue;
    a->Advance(a->unscaledTime_ ? unscaledDelta : scaledDelta);
  }
  updatingAll = false;
  if (emptySlots > 0) {
    // Compacted only after the walk. The order of the remaining animators is kept, and their
    // stored indices are rewritten to match the new positions.
    std::erase(activeAnimators, nullptr);
    for (size_t i = 0; i < activeAnimators.size(); ++i) {
      activeAnimators[i]->activeIndex_ = static_cast<int32_t>(i);
    }
    emptySlots = 0;
  }
}

}  // namespace engine
