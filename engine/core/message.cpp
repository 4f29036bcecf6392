// Named calls into components through the methods their types registered.
#include "engine/core/message.h"

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/guard.h"

namespace engine {

// Delivers a named call to one object's components in two passes, and turns call arguments into
// text for logs. The first pass looks up each component's registered type and keeps a weak handle
// with the method it finds; the second resolves the handles and runs the methods under a guard.
// Components with an unregistered type or without the method are passed over.
int SendMessage(GameObject& target, std::string_view method, const MessageArg& arg) {
  const ComponentRegistry& registry = ComponentRegistry::Instance();
  // Collect first: a handler may add or remove components.
  std::vector<std::pair<Handle<Component>, const ComponentType::Method*>> calls;
  for (const auto& c : target.components()) {
    const ComponentType* type = registry.Find(typeid(*c));
    if (!type) continue;
    if (const ComponentType::Method* m = type->FindMethod(method)) calls.emplace_back(c.get(), m);
  }
  int received = 0;
  for (auto& [handle, m] : calls) {
    Component* c = handle.get();
    // The component may have gone since the first pass; it is then neither called nor counted.
    if (!c) continue;
    // Counted before the call, so a handler that fails still counts as having received it.
    ++received;
    RunGuarded([&] { (*m)(*c, arg); }, [&] { return HandlerName(*c, method); });
  }
  return received;
}

std::string DescribeMessageArg(const MessageArg& arg) {
  // Needs an overload for each alternative of MessageArg; std::visit picks by the type currently
  // held.
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    // std::to_string prints six decimals, so 0.5 reads "0.500000".
    std::string operator()(float f) const { return std::to_string(f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const ObjectRef& o) const {
      return o ? "object \"" + o->name() + "\"" : "no object";
    }
  };
  return std::visit(Visitor{}, arg);
}

}  // namespace engine
