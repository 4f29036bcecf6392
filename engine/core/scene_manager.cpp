// Scene switching: unload what does not survive, build the new scene, announce it.
#include "engine/core/scene_manager.h"

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_builder.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Shared by the immediate and the deferred path. The name is checked with its "scenes/" prefix,
// and each failure is logged here, so callers only pass on the result.
std::optional<nlohmann::json> LoadDescription(std::string_view name) {
  std::string path = "scenes/" + std::string(name);
  if (name.empty() || !Resources::IsSafePath(path)) {
    LogError("SceneManager: bad scene name \"", name, "\"");
    return std::nullopt;
  }
  auto description = Resources::LoadJson(path);
  if (!description) LogError("SceneManager: scene \"", name, "\" could not be loaded");
  return description;
}

}  // namespace

bool SceneManager::LoadScene(std::string_view name) {
  if (FrameLoop::inFrame()) {
    // Checked now so the caller learns of a missing scene; built at the end of the frame.
    if (!LoadDescription(name)) return false;
    // Only the name is kept; the description is read again when the switch runs. A second request
    // in the same frame replaces the first.
    pending_ = std::string(name);
    return true;
  }
  auto description = LoadDescription(name);
  if (!description) return false;
  return Switch(std::string(name), *description);
}

bool SceneManager::LoadSceneFromJson(std::string_view name, const nlohmann::json& description) {
  return Switch(std::string(name), description);
}

std::vector<GameObject*> SceneManager::BuildObjects(const nlohmann::json& description,
                                                    std::string_view sourceName) {
  // Holds back lifecycle callbacks until fields are set and references resolved; Awake can then
  // rely on both.
  World::SuspendLifecycle();
  std::vector<GameObject*> roots = SceneBuilder::BuildScene(description, sourceName);
  World::ResumeLifecycle(roots);
  return roots;
}

void SceneManager::ProcessPendingLoad() {
  if (pending_.empty()) return;
  // Taken out before switching, so a request made during the switch is not wiped afterwards. The
  // clear is needed because a moved-from string has no guaranteed content.
  std::string name = std::move(pending_);
  pending_.clear();
  if (auto description = LoadDescription(name)) Switch(name, *description);
}

bool SceneManager::Switch(const std::string& name, const nlohmann::json& description) {
  // Tested before anything is destroyed, so this failure leaves the current scene standing.
  if (!description.is_object() || !description.contains("objects")) {
    LogError("SceneManager: scene \"", name, "\" has no \"objects\" list");
    return false;
  }
  std::vector<GameObject*> roots = World::roots();
  for (GameObject* root : roots) {
    if (World::Lookup(root->id()) && !root->survivesSceneLoad()) World::DestroyNow(root);
  }
  // Set before building, so callbacks run by BuildObjects already see the new name.
  active_ = name;
  BuildObjects(description, "scenes/" + name + ".json");
  sceneLoaded.Invoke(name);
  return true;
}

// Forgets names only; objects and sceneLoaded subscribers stay.
void SceneManager::Reset() {
  active_.clear();
  pending_.clear();
}

}  // namespace engine
