// Object ids and the Destroy entry point.
#include "engine/core/object.h"

#include "engine/core/world.h"

namespace engine {

Object::Object() : id_(World::Register(this)) {}

Object::~Object() {
  World::Unregister(this);
}

Object* Object::FromId(ObjectId id) {
  return World::Lookup(id);
}

void Destroy(Object* obj, float delaySeconds) {
  World::RequestDestroy(obj, delaySeconds);
}

}  // namespace engine
