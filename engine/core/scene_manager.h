// Scenes: described as data in assets/scenes/<name>.json. Loading a scene destroys every object
// not marked to survive loads (DontDestroyOnLoad), builds the new one and raises sceneLoaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"

namespace engine {

class GameObject;

class SceneManager {
 public:
  // Loads the scene named `name`. Called during a frame, the switch happens at the end of that
  // frame; outside a frame, at once. Returns false (logged) when the scene file is missing or
  // broken (at once) — the current scene then stays.
  static bool LoadScene(std::string_view name);
  // Loads a scene from a description already in memory (tools and tests).
  static bool LoadSceneFromJson(std::string_view name, const nlohmann::json& description);
  static const std::string& activeSceneName() { return active_; }
  // Raised after a scene has been built, with its name.
  static inline Event<const std::string&> sceneLoaded{"SceneManager.sceneLoaded"};

  // Builds the objects of a scene description under the scene root without unloading anything;
  // returns its root objects (empty, logged, when the description is broken).
  static std::vector<GameObject*> BuildObjects(const nlohmann::json& description,
                                               std::string_view sourceName);
  // Runs a load requested during the frame (the frame loop calls it at the end of a frame).
  static void ProcessPendingLoad();
  static void Reset();

 private:
  static bool Switch(const std::string& name, const nlohmann::json& description);
  static inline std::string active_;
  static inline std::string pending_;
};

}  // namespace engine
