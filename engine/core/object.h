// Base of every engine object (game objects and components): a generation-checked id that weak
// handles use, and the entry points for deferred and delayed destruction.
#pragma once

#include <cstdint>

namespace engine {

// Slot index plus generation. A slot is reused after its object is gone, with a new generation,
// so an old id never names a new object. Id 0/0 is "none".
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  // True from the Destroy request (or the moment a delayed one falls due) until the object is
  // gone at the end of the frame.
  bool isDestroyRequested() const { return destroyRequested_; }

  // Looks the id up in the object table: the live object, or nullptr once it is destroyed.
  static Object* FromId(ObjectId id);

 private:
  friend class World;
  ObjectId id_;
  bool destroyRequested_ = false;
};

// Removes `obj` at the end of the current frame, or `delaySeconds` of scaled time from now.
// Destroying a game object destroys its children and components; destroying a component removes
// only it. Calling it twice, or with nullptr, is harmless.
void Destroy(Object* obj, float delaySeconds = 0.0f);

}  // namespace engine
