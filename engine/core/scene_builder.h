// Builds objects from scene and prefab descriptions (format in engine/README.md). Internal:
// game code uses Instantiate and SceneManager.
#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class GameObject;

class SceneBuilder {
 public:
  // Builds one object description (a prefab file's content) under `parent`, resolving its
  // references relative to the new root. Lifecycle callbacks must be suspended by the caller.
  // nullptr (logged) when the description is not an object.
  static GameObject* BuildPrefab(const nlohmann::json& description, std::string_view source,
                                 GameObject* parent, int depth = 0);
  // Builds the "objects" list of a scene description at the scene root.
  static std::vector<GameObject*> BuildScene(const nlohmann::json& description,
                                             std::string_view source);
};

}  // namespace engine
