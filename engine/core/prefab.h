// A template named by resource path ("Prefabs/Effects/ItemExpl" -> assets/Prefabs/Effects/
// ItemExpl.json), and the functions that build objects from templates.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/vector.h"

namespace engine {

class GameObject;

class Prefab {
 public:
  Prefab() = default;
  explicit Prefab(std::string resourcePath) : path_(std::move(resourcePath)) {}
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  explicit operator bool() const { return !path_.empty(); }
  bool operator==(const Prefab&) const = default;

 private:
  std::string path_;
};

// Builds the template under `parent` (nullptr: at the scene root) with the template's own local
// placement. Awake and OnEnable run before it returns. nullptr (logged) when the template is
// missing or broken.
GameObject* Instantiate(std::string_view prefabPath, GameObject* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
// The same, placed at a world position and rotation (degrees).
GameObject* Instantiate(std::string_view prefabPath, Vector3 position, float rotation = 0.0f,
                        GameObject* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Vector3 position, float rotation = 0.0f,
                        GameObject* parent = nullptr);

}  // namespace engine
