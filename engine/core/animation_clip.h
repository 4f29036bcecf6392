// Animation data: clips of keyframed properties with events, and the controller that selects
// clips through parameters (triggers, bools, integers, floats) and transitions. Read from JSON
// (format in engine/README.md) or built in code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/message.h"

namespace engine {

enum class AnimatedProperty {
  PositionX,
  PositionY,
  PositionZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  ScaleXY,   // uniform scale of x and y
  Rotation,  // degrees about the view axis
  ColorR,
  ColorG,
  ColorB,
  Alpha,
};

// "position.x" -> PositionX ...; nullopt for unknown names.
std::optional<AnimatedProperty> ParseAnimatedProperty(std::string_view name);

struct Keyframe {
  float time = 0.0f;  // seconds from the clip start
  float value = 0.0f;
};

// Values between keys are interpolated linearly (or held, with `step`); before the first key the
// first value holds, after the last key the last value.
struct AnimationCurve {
  std::string path;  // target object relative to the animator's object; "" = that object
  AnimatedProperty property = AnimatedProperty::PositionX;
  std::vector<Keyframe> keys;  // sorted by time
  bool step = false;
  float Evaluate(float time) const;
};

struct AnimationEvent {
  float time = 0.0f;     // seconds; an event past the clip's end fires at the end
  std::string function;  // method registered by a component on the animator's object
  MessageArg arg;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time

  // Sorts keys and events and makes `length` cover the last key if it was left at 0.
  void Normalize();
  // Reads a clip; on an error logs "<where>: ..." and returns nullopt.
  static std::optional<AnimationClip> FromJson(std::string name, const nlohmann::json& data,
                                               std::string_view where);
};

enum class AnimatorParameterKind { Trigger, Bool, Int, Float };

struct AnimatorCondition {
  enum class Mode { If, IfNot, Equals, NotEqual, Greater, Less };
  std::string parameter;
  Mode mode = Mode::If;  // If: trigger set or bool true; IfNot: bool false
  float threshold = 0.0f;
  int parameterIndex = -1;  // resolved by the Animator
};

struct AnimatorTransition {
  std::string from;  // state name; "any" (or empty) = from every state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;                   // also wait until the clip has played `exitTime`
  float exitTime = 1.0f;                      // fraction of the clip length
  int fromIndex = -1;                         // resolved by the Animator; -1 = any state
  int toIndex = -1;
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
  float defaultValue = 0.0f;  // bools: 0/1; ints: whole numbers
};

struct AnimatorController {
  std::vector<AnimationClip> states;  // one clip per state, same name
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state

  const AnimationClip* FindState(std::string_view name) const;
  static std::optional<AnimatorController> FromJson(const nlohmann::json& data,
                                                    std::string_view where);
};

}  // namespace engine
