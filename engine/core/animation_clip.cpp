// Animation data: curve evaluation and reading clips and controllers from JSON.
#include "engine/core/animation_clip.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

namespace {

// Turns JSON into checked animation clips and controllers, and evaluates keyframe curves over
// time. A controller's reader passes its clips to the clip reader, which passes each curve to a
// helper, while conditions are read along with their transitions. The first error logs a message
// with its location and ends the reading with false or nullopt, so a caller of the two FromJson
// readers does not receive a half-read result. Clips must pass through Normalize before their
// curves are evaluated, because evaluation searches keys that it assumes are sorted. Clips and
// controllers may also be given as a string naming a resource that holds them.
struct PropertyName {
  std::string_view name;
  AnimatedProperty property;
};

// Names are matched exactly, including case. "color.a" and "alpha" are two spellings of the same
// property, and plain "scale" drives x and y together but leaves z alone.
constexpr PropertyName kProperties[] = {
    {"position.x", AnimatedProperty::PositionX}, {"position.y", AnimatedProperty::PositionY},
    {"position.z", AnimatedProperty::PositionZ}, {"scale.x", AnimatedProperty::ScaleX},
    {"scale.y", AnimatedProperty::ScaleY},       {"scale.z", AnimatedProperty::ScaleZ},
    {"scale", AnimatedProperty::ScaleXY},        {"rotation", AnimatedProperty::Rotation},
    {"color.r", AnimatedProperty::ColorR},       {"color.g", AnimatedProperty::ColorG},
    {"color.b", AnimatedProperty::ColorB},       {"color.a", AnimatedProperty::Alpha},
    {"alpha", AnimatedProperty::Alpha},
};

// The integer test must come before the general number test, which is true for integers too: 3
// arrives as an int, 3.0 as a float. Null, lists and objects give an empty argument.
MessageArg ArgFromJson(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return v.get<std::string>();
  return std::monostate{};
}

// Returning false lets the bool readers log and leave in one statement; the readers that return an
// optional ignore the result and return nullopt themselves.
bool Fail(std::string_view where, const std::string& problem) {
  LogError(where, ": ", problem);
  return false;
}

// Fills `out` as it goes, so after a failure it may be partly written and the caller must drop it.
// Without a "path" the curve keeps the empty path, which targets the animator's own object.
bool ReadCurve(const nlohmann::json& c, AnimationCurve& out, std::string_view where) {
  if (!c.is_object()) return Fail(where, "a curve must be an object");
  if (c.contains("path")) {
    if (!c["path"].is_string()) return Fail(where, "curve \"path\" must be a text");
    out.path = c["path"].get<std::string>();
  }
  if (!c.contains("property") || !c["property"].is_string()) {
    return Fail(where, "a curve needs a \"property\"");
  }
  auto prop = ParseAnimatedProperty(c["property"].get<std::string>());
  if (!prop) return Fail(where, "unknown property \"" + c["property"].get<std::string>() + "\"");
  out.property = *prop;
  out.step = c.value("step", false);
  if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
    return Fail(where, "a curve needs a non-empty \"keys\" list of [time, value]");
  }
  for (const auto& k : c["keys"]) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
      return Fail(where, "each key must be [time, value]");
    }
    // Keys are kept in file order here; Normalize sorts them once the whole clip has been read.
    out.keys.push_back(Keyframe{k[0].get<float>(), k[1].get<float>()});
  }
  return true;
}

// A comparison key takes precedence over "value": {"parameter": "speed", "greater": 2} gives
// Greater with threshold 2. With neither, the mode stays at its default If, so naming just the
// parameter tests for a set trigger or a true bool.
bool ReadCondition(const nlohmann::json& c, AnimatorCondition& out, std::string_view where) {
  if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string()) {
    return Fail(where, "a condition needs a \"parameter\"");
  }
  out.parameter = c["parameter"].get<std::string>();
  using Mode = AnimatorCondition::Mode;
  struct Op {
    const char* key;
    Mode mode;
  };
  // The first key found in this order wins and the rest are not looked at, so a condition holds
  // one comparison. A range such as above 1 and below 5 needs two conditions on the same
  // transition.
  for (Op op : {Op{"equals", Mode::Equals}, Op{"notEqual", Mode::NotEqual},
                Op{"greater", Mode::Greater}, Op{"less", Mode::Less}}) {
    if (c.contains(op.key)) {
      if (!c[op.key].is_number()) return Fail(where, std::string(op.key) + " must be a number");
      out.mode = op.mode;
      out.threshold = c[op.key].get<float>();
      return true;
    }
  }
  if (c.contains("value")) {
    if (!c["value"].is_boolean()) return Fail(where, "condition \"value\" must be true or false");
    out.mode = c["value"].get<bool>() ? Mode::If : Mode::IfNot;
  }
  return true;
}

}  // namespace

std::optional<AnimatedProperty> ParseAnimatedProperty(std::string_view name) {
  for (const auto& p : kProperties) {
    if (p.name == name) return p.property;
  }
  return std::nullopt;
}

// Finds the two keys around `time` by binary search and blends them. With keys (0, 0), (1, 10) and
// (3, 20), time 2 lies halfway between the last two and gives 15, or 10 with `step`. A curve
// without keys gives 0.
float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The early returns above ensure that `time` lies strictly between the first and last key, so in
  // sorted keys `next` is neither the first key nor the end and `next - 1` is valid. At a time
  // shared by several inner keys, `a` is the last of them, which makes the value jump there.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  if (step || b.time <= a.time) return a.value;
  float t = (time - a.time) / (b.time - a.time);
  return a.value + (b.value - a.value) * t;
}

// Events count towards the derived length as well: keys up to 0.5 s and an event at 0.8 s give
// 0.8. A positive length is kept even when keys or events lie beyond it.
void AnimationClip::Normalize() {
  float last = 0.0f;
  for (auto& c : curves) {
    // The sort is stable so that keys with equal times keep their file order, which decides the
    // values before and after a jump.
    std::stable_sort(c.keys.begin(), c.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
  }
  std::stable_sort(
      events.begin(), events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  if (!events.empty()) last = std::max(last, events.back().time);
  if (length <= 0.0f) length = last;
}

std::optional<AnimationClip> AnimationClip::FromJson(std::string name, const nlohmann::json& data,
                                                     std::string_view where) {
  // Built before `name` is moved into the clip, since later messages still need it.
  std::string at = std::string(where) + ": clip \"" + name + "\"";
  if (data.is_string()) {  // a clip kept in its own resource
    const nlohmann::json* file = Resources::LoadJsonCached(data.get<std::string>());
    if (!file) {
      Fail(at, "resource \"" + data.get<std::string>() + "\" not found");
      return std::nullopt;
    }
    // The clip keeps the name given by the caller, while errors from here on are reported against
    // the resource that holds the data.
    return FromJson(std::move(name), *file, data.get<std::string>());
  }
  if (!data.is_object()) {
    Fail(at, "must be an object");
    return std::nullopt;
  }
  AnimationClip clip;
  clip.name = std::move(name);
  // A length of 0 counts the same as none: Normalize then derives it from the last key or event.
  if (data.contains("length")) {
    if (!data["length"].is_number() || data["length"].get<float>() < 0.0f) {
      Fail(at, "\"length\" must be a number of seconds >= 0");
      return std::nullopt;
    }
    clip.length = data["length"].get<float>();
  }
  clip.loop = data.value("loop", false);
  if (data.contains("curves")) {
    if (!data["curves"].is_array()) {
      Fail(at, "\"curves\" must be a list");
      return std::nullopt;
    }
    for (const auto& c : data["curves"]) {
      AnimationCurve curve;
      if (!ReadCurve(c, curve, at)) return std::nullopt;
      clip.curves.push_back(std::move(curve));
    }
  }
  if (data.contains("events")) {
    if (!data["events"].is_array()) {
      Fail(at, "\"events\" must be a list");
      return std::nullopt;
    }
    for (const auto& e : data["events"]) {
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
          !e.contains("function") || !e["function"].is_string()) {
        Fail(at, "an event needs a \"time\" and a \"function\"");
        return std::nullopt;
      }
      AnimationEvent ev;
      ev.time = e["time"].get<float>();
      ev.function = e["function"].get<std::string>();
      if (e.contains("arg")) ev.arg = ArgFromJson(e["arg"]);
      clip.events.push_back(std::move(ev));
    }
  }
  // Must follow the reading of curves and events, because it sorts both and may take the length
  // from them.
  clip.Normalize();
  return clip;
}

const AnimationClip* AnimatorController::FindState(std::string_view name) const {
  for (const auto& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::optional<AnimatorController> AnimatorController::FromJson(const nlohmann::json& data,
                                                               std::string_view where) {
  if (data.is_string()) {
    // Every piece of a board names the same controller: build it once per resource and copy it,
    // which costs far less than reading its clips from JSON again.
    struct Built {
      // Value of Resources::CacheGeneration() when the controller was stored; once the two differ,
      // the entry is no longer used and the controller is built again.
      uint64_t generation = 0;
      AnimatorController controller;
    };
    static std::unordered_map<std::string, Built> built;
    const std::string path = data.get<std::string>();
    if (auto it = built.find(path);
        it != built.end() && it->second.generation == Resources::CacheGeneration()) {
      return it->second.controller;
    }
    const nlohmann::json* file = Resources::LoadJsonCached(path);
    if (!file) {
      Fail(where, "controller \"" + path + "\" not found");
      return std::nullopt;
    }
    auto controller = FromJson(*file, path);
    // Replaces an outdated entry under the same path. Failures are not stored, so the next request
    // tries again and logs again.
    if (controller) built[path] = {Resources::CacheGeneration(), *controller};
    return controller;
  }
  if (!data.is_object()) {
    Fail(where, "a controller must be an object");
    return std::nullopt;
  }
  AnimatorController ctl;
  if (data.contains("clips")) {
    if (!data["clips"].is_object()) {
      Fail(where, "\"clips\" must map state names to clips");
      return std::nullopt;
    }
    // Clips come before transitions and the default state because both are checked against
    // `states`. nlohmann::json iterates an object in key order, not file order: clips written as
    // "walk", "idle" give "idle" as the first state, which matters when no default is named.
    for (auto it = data["clips"].begin(); it != data["clips"].end(); ++it) {
      auto clip = AnimationClip::FromJson(it.key(), it.value(), where);
      if (!clip) return std::nullopt;
      ctl.states.push_back(std::move(*clip));
    }
  }
  if (data.contains("parameters")) {
    if (!data["parameters"].is_object()) {
      Fail(where, "\"parameters\" must map names to kinds");
      return std::nullopt;
    }
    for (auto it = data["parameters"].begin(); it != data["parameters"].end(); ++it) {
      AnimatorParameter p;
      p.name = it.key();
      const auto& v = it.value();
      // A parameter is either just its kind, as in "trigger", or an object such as {"kind": "int",
      // "default": 2}; only the object form can carry a default.
      std::string kind = v.is_string() ? v.get<std::string>() : v.value("kind", "");
      if (kind == "trigger")
        p.kind = AnimatorParameterKind::Trigger;
      else if (kind == "bool")
        p.kind = AnimatorParameterKind::Bool;
      else if (kind == "int")
        p.kind = AnimatorParameterKind::Int;
      else if (kind == "float")
        p.kind = AnimatorParameterKind::Float;
      else {
        Fail(where, "parameter \"" + p.name + "\" needs a kind: trigger, bool, int or float");
        return std::nullopt;
      }
      if (v.is_object() && v.contains("default")) {
        const auto& d = v["default"];
        // Defaults of every kind are stored as a float: true becomes 1, false 0, and a value that
        // is neither bool nor number also becomes 0.
        p.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f)
                                        : (d.is_number() ? d.get<float>() : 0.0f);
      }
      ctl.parameters.push_back(std::move(p));
    }
  }
  if (data.contains("transitions")) {
    if (!data["transitions"].is_array()) {
      Fail(where, "\"transitions\" must be a list");
      return std::nullopt;
    }
    for (const auto& t : data["transitions"]) {
      if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
        Fail(where, "a transition needs a \"to\" state");
        return std::nullopt;
      }
      AnimatorTransition tr;
      tr.from = t.value("from", "any");
      tr.to = t["to"].get<std::string>();
      if (!ctl.FindState(tr.to)) {
        Fail(where, "transition to unknown state \"" + tr.to + "\"");
        return std::nullopt;
      }
      // A missing "from" was read as "any", which, like an empty name, stands for every state and
      // so is not looked up.
      if (tr.from != "any" && !tr.from.empty() && !ctl.FindState(tr.from)) {
        Fail(where, "transition from unknown state \"" + tr.from + "\"");
        return std::nullopt;
      }
      // Without "exitTime" the fraction stays at 1, so a transition with no conditions waits for
      // the full clip, while one with conditions depends on them alone.
      if (t.contains("exitTime")) {
        if (!t["exitTime"].is_number()) {
          Fail(where, "\"exitTime\" must be a fraction of the clip");
          return std::nullopt;
        }
        tr.hasExitTime = true;
        tr.exitTime = t["exitTime"].get<float>();
      }
      if (t.contains("conditions")) {
        if (!t["conditions"].is_array()) {
          Fail(where, "\"conditions\" must be a list");
          return std::nullopt;
        }
        for (const auto& c : t["conditions"]) {
          AnimatorCondition cond;
          if (!ReadCondition(c, cond, where)) return std::nullopt;
          tr.conditions.push_back(std::move(cond));
        }
      }
      // Neither conditions nor exit time would switch at once and forever; wait for the clip end.
      if (tr.conditions.empty()) tr.hasExitTime = true;
      ctl.transitions.push_back(std::move(tr));
    }
  }
  if (data.contains("default")) {
    if (!data["default"].is_string() || !ctl.FindState(data["default"].get<std::string>())) {
      Fail(where, "\"default\" must name one of the clips");
      return std::nullopt;
    }
    ctl.defaultState = data["default"].get<std::string>();
  }
  // Compares names only; whether the comparison suits the parameter's kind is not checked here.
  for (const auto& tr : ctl.transitions) {
    for (const auto& c : tr.conditions) {
      bool declared =
          std::any_of(ctl.parameters.begin(), ctl.parameters.end(),
                      [&](const AnimatorParameter& p) { return p.name == c.parameter; });
      if (!declared) {
        Fail(where, "condition on undeclared parameter \"" + c.parameter + "\"");
        return std::nullopt;
      }
    }
  }
  return ctl;
}

}  // namespace engine
