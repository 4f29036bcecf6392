// Scene objects: a name, a tag, an active flag, a transform and a list of components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;

class GameObject final : public Object {
 public:
  // A new, active, empty object under `parent` (nullptr: at the scene root).
  static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);

  // --- Finding ---
  // A plain name finds the first active object of that name anywhere in the scene. A path
  // ("CanvasGlobal/MenuPlay") starts at a root object of the first name and walks children by
  // name, inactive ones included. Objects whose destruction is requested are never found.
  static GameObject* Find(std::string_view nameOrPath);
  // First active object with `tag`, or nullptr; all active objects with it, in hierarchy order.
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  // Root objects of the scene, in creation order (those marked to survive loads included).
  static std::vector<GameObject*> RootObjects();

  // --- Identity ---
  const std::string& name() const { return name_; }
  void name(std::string value) { name_ = std::move(value); }
  const std::string& tag() const { return tag_; }
  void tag(std::string value) { tag_ = std::move(value); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  // Drawing/ray layer number, free for graphics use (0 = default).
  int layer() const { return layer_; }
  void layer(int value) { layer_ = value; }

  // --- Activity ---
  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs Awake (first time) and OnEnable of the components now active; deactivating
  // runs OnDisable and ends the routines of every component in the subtree.
  void SetActive(bool active);

  // --- Placement ---
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;
  // Child by relative path, inactive included (see Transform::Find).
  GameObject* FindChild(std::string_view path) const;

  // --- Components ---
  // Constructs a T on this object. On an active object Awake and OnEnable run at once; Start runs
  // before its first update.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
  }
  // First component of type T (or derived from it), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // This object first, then descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitSubtree(includeInactive, [&found](const GameObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitSubtree(includeInactive, [&out](const GameObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // First component of type T on this object or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent()) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added or removed, so lists derived from components() can
  // be kept between frames.
  uint64_t componentsVersion() const { return componentsVersion_; }

  // Keeps this object (its root, if it has a parent) when another scene loads.
  bool survivesSceneLoad() const { return survivesSceneLoad_; }

  ~GameObject() override;

 private:
  friend class World;
  friend class Transform;
  friend void DontDestroyOnLoad(GameObject* obj);
  explicit GameObject(std::string name);
  void AttachComponent(std::unique_ptr<Component> component);
  // Calls `visit(obj)` depth first from this object while it returns true.
  template <class F>
  bool VisitSubtree(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!visit(*this)) return false;
    for (Transform* child : transform_.children()) {
      if (!child->gameObject().VisitSubtree(includeInactive, visit)) return false;
    }
    return true;
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins the scene
  bool survivesSceneLoad_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t componentsVersion_ = 1;
};

// Marks the root of `obj` to survive scene loads.
void DontDestroyOnLoad(GameObject* obj);

}  // namespace engine

// The component templates above need the full Component class.
#include "engine/core/component.h"  // IWYU pragma: export
