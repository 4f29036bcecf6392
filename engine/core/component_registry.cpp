// The component type registry and argument conversion for named methods.
#include "engine/core/component_registry.h"

#include <cmath>

#include "engine/core/animator.h"
#include "engine/core/log.h"

namespace engine {

// Keeps one shared table of component types, found by name or by C++ type, and converts message
// arguments to parameter types. The name map owns the entries and the type map only points at
// them, so Store must change both together. Create looks a name up and lets the entry's function
// build the component.
ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

ComponentType& ComponentRegistry::Store(ComponentType type) {
  auto owned = std::make_unique<ComponentType>(std::move(type));
  // Stays valid after `owned` is moved, because the entry itself stays where it is on the heap.
  ComponentType& ref = *owned;
  if (auto it = byName_.find(ref.name); it != byName_.end()) {
    // Must come before the assignment, which destroys the old entry that this key is read from and
    // the type map points to.
    byType_.erase(it->second->type);
    it->second = std::move(owned);
  } else {
    byName_.emplace(ref.name, std::move(owned));
  }
  byType_[ref.type] = &ref;
  return ref;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

Component* ComponentRegistry::Create(std::string_view name, GameObject& obj) const {
  const ComponentType* type = Find(name);
  if (!type) {
    LogError("Scene: unknown component type \"", name, "\" on \"", obj.name(), "\"");
    return nullptr;
  }
  return type->create(obj);
}

// ---------------------------------------------------------------------------------------------
// Message arguments

bool MessageArgTo(const MessageArg& arg, bool& out) {
  if (auto* b = std::get_if<bool>(&arg)) return out = *b, true;
  if (auto* i = std::get_if<int>(&arg)) return out = *i != 0, true;
  return false;
}

bool MessageArgTo(const MessageArg& arg, int& out) {
  if (auto* i = std::get_if<int>(&arg)) return out = *i, true;
  // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain
  // cast would cut to 2 and -2.
  if (auto* f = std::get_if<float>(&arg)) return out = static_cast<int>(std::lround(*f)), true;
  if (auto* b = std::get_if<bool>(&arg)) return out = *b ? 1 : 0, true;
  return false;
}

// A bool is refused here, although the int conversion accepts one.
bool MessageArgTo(const MessageArg& arg, float& out) {
  if (auto* f = std::get_if<float>(&arg)) return out = *f, true;
  if (auto* i = std::get_if<int>(&arg)) return out = static_cast<float>(*i), true;
  return false;
}

bool MessageArgTo(const MessageArg& arg, std::string& out) {
  if (auto* s = std::get_if<std::string>(&arg)) return out = *s, true;
  return false;
}

bool MessageArgTo(const MessageArg& arg, GameObject*& out) {
  // True means only that the argument held an ObjectRef; the pointer from get() is passed on
  // unchecked.
  if (auto* o = std::get_if<ObjectRef>(&arg)) return out = o->get(), true;
  return false;
}

void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Add<Animator>("Animator", &Animator::ReadFields);
}

}  // namespace engine
