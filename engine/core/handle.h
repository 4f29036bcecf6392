// Weak references to engine objects: they read as empty once the object is destroyed, so game
// code can hold them across frames and test `if (!item)` instead of keeping raw pointers.
#pragma once

#include <type_traits>

#include "engine/core/check.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}                              // NOLINT: reads like a pointer
  Handle(T* obj) : id_(obj ? obj->id() : ObjectId{}) {}  // NOLINT: reads like a pointer
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : id_(other.id()) {}  // NOLINT: upcast like a pointer

  // The object, or nullptr when it never existed or has been destroyed.
  T* get() const {
    static_assert(std::is_base_of_v<Object, T>, "Handle<T> needs an engine Object type");
    return static_cast<T*>(World::Lookup(id_));
  }
  // Reaching through an empty handle is a bug: test `if (handle)` where it may be empty.
  T* operator->() const {
    T* obj = get();
    ENGINE_ASSERT(obj != nullptr);
    return obj;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT: passes where a pointer is expected

  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }

  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return get() == o; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  ObjectId id_;
};

class GameObject;
using ObjectRef = Handle<GameObject>;

}  // namespace engine
