// Instantiate: building templates into the running scene.
#include "engine/core/prefab.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_builder.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Turns a template path into a live object tree: it takes the cached JSON, builds the tree while
// lifecycle callbacks are suspended, places the root and then resumes. The Instantiate overloads
// below only pass on path, parent and placement. A null `position` keeps the template's own
// placement, and `rotation` is then ignored.
GameObject* Build(std::string_view path, GameObject* parent, const Vector3* position,
                  float rotation) {
  const nlohmann::json* data = Resources::LoadJsonCached(path);
  if (!data) {
    LogError("Instantiate: template \"", path, "\" not found");
    return nullptr;
  }
  World::SuspendLifecycle();
  GameObject* root = SceneBuilder::BuildPrefab(*data, path, parent);
  if (root && position) {
    // Placed before the lifecycle resumes, so that Awake and OnEnable already see the final
    // position and rotation.
    root->transform().position(*position);
    root->transform().rotation(rotation);
  }
  // Also reached when the build returned null, so the suspend above gets its matching resume.
  World::ResumeLifecycle({root});
  return root;
}

}  // namespace

GameObject* Instantiate(std::string_view prefabPath, GameObject* parent) {
  return Build(prefabPath, parent, nullptr, 0.0f);
}

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
  return Build(prefab.path(), parent, nullptr, 0.0f);
}

GameObject* Instantiate(std::string_view prefabPath, Vector3 position, float rotation,
                        GameObject* parent) {
  // Points at this function's own copy of the position, which lives until Build returns.
  return Build(prefabPath, parent, &position, rotation);
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, float rotation,
                        GameObject* parent) {
  return Build(prefab.path(), parent, &position, rotation);
}

}  // namespace engine
