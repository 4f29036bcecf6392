// Counting the map's level buttons.
#include "ui/level_buttons.h"

#include <string_view>

#include "engine/core/game_object.h"

namespace prismdrop {

namespace {

// The first object named `name` under `obj` (itself included), inactive ones too.
engine::GameObject* FindAnyByName(engine::GameObject& obj, std::string_view name) {
  if (obj.name() == name) return &obj;
  for (engine::Transform* child : obj.transform().children()) {
    if (engine::GameObject* found = FindAnyByName(child->gameObject(), name)) return found;
  }
  return nullptr;
}

}  // namespace

int LevelButtonCount() {
  for (engine::GameObject* root : engine::GameObject::RootObjects()) {
    if (engine::GameObject* levels = FindAnyByName(*root, "Levels"))
      return levels->transform().childCount();
  }
  return 0;
}

}  // namespace prismdrop
