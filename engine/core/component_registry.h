// The component types that scene and prefab data can name. Registration is explicit: each layer
// offers a function such as RegisterEngineComponents(ComponentRegistry&) that the program (and
// tests) call at start.
//
//   registry.Add<Blinker>("Blinker", [](Blinker& b, FieldReader& f) { f.Read("period", b.period);
//   })
//       .Method("Flash", &Blinker::Flash);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/field_reader.h"
#include "engine/core/message.h"

namespace engine {

// Converts a message argument for a registered method; false when it cannot.
bool MessageArgTo(const MessageArg& arg, bool& out);
bool MessageArgTo(const MessageArg& arg, int& out);
bool MessageArgTo(const MessageArg& arg, float& out);
bool MessageArgTo(const MessageArg& arg, std::string& out);
bool MessageArgTo(const MessageArg& arg, GameObject*& out);

struct ComponentType {
  using Method = std::function<void(Component&, const MessageArg&)>;
  std::string name;
  std::type_index type = typeid(void);
  std::function<Component*(GameObject&)> create;
  std::function<void(Component&, FieldReader&)> read;  // may be empty: no fields
  std::map<std::string, Method, std::less<>> methods;

  const Method* FindMethod(std::string_view method) const {
    auto it = methods.find(method);
    return it == methods.end() ? nullptr : &it->second;
  }
};

template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}

  // Makes `fn` callable by name (animation events, buttons, SendMessage).
  ComponentTypeBuilder& Method(std::string name, void (T::*fn)()) {
    type_.methods[std::move(name)] = [fn](Component& c, const MessageArg&) {
      (static_cast<T&>(c).*fn)();
    };
    return *this;
  }
  // With one argument taken from the message (bool, int, float, text or GameObject*). A message
  // without a usable argument passes the type's default value.
  template <class A>
  ComponentTypeBuilder& Method(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    type_.methods[std::move(name)] = [fn](Component& c, const MessageArg& arg) {
      Arg value{};
      MessageArgTo(arg, value);
      (static_cast<T&>(c).*fn)(value);
    };
    return *this;
  }

 private:
  ComponentType& type_;
};

class ComponentRegistry {
 public:
  // The registry the scene loader uses.
  static ComponentRegistry& Instance();

  // Registers T under `name` (registering a name again replaces it). `read` fills fields from
  // data after construction and before Awake.
  template <class T>
  ComponentTypeBuilder<T> Add(std::string name,
                              std::function<void(T&, FieldReader&)> read = nullptr) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    ComponentType type;
    type.name = name;
    type.type = typeid(T);
    type.create = [](GameObject& obj) -> Component* { return obj.AddComponent<T>(); };
    if (read) {
      type.read = [read](Component& c, FieldReader& f) { read(static_cast<T&>(c), f); };
    }
    return ComponentTypeBuilder<T>(Store(std::move(type)));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(const std::type_info& type) const;
  // Adds the component registered as `name` to `obj` (logged and nullptr when unknown).
  Component* Create(std::string_view name, GameObject& obj) const;

 private:
  ComponentType& Store(ComponentType type);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

// Registers the core engine's own components (Animator).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
