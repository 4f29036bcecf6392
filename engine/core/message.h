// Calling into components by method name (animation events, button bindings in scene data).
// Methods are made callable by registering them with their component type (ComponentRegistry).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/core/handle.h"

namespace engine {

class GameObject;

// The optional argument of a named call: nothing, a bool, an int, a float, a text or an object.
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, ObjectRef>;

// Calls `method` on every component of `target` whose type registered it, in component order.
// Each call is guarded. Returns how many components received it.
int SendMessage(GameObject& target, std::string_view method, const MessageArg& arg = {});

// Readable form for log lines.
std::string DescribeMessageArg(const MessageArg& arg);

}  // namespace engine
