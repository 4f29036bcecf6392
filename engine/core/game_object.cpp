// GameObject: creation, finding by name, path and tag, activity and component attachment.
#include "engine/core/game_object.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Builds the object tree and searches it. An object joins either its parent's child list or the
// world's root list, and searches start from those roots. Searches by plain name or tag walk depth
// first and skip a whole branch once an object is inactive or awaiting destruction, while path
// searches match the first root and leave the rest to Transform::Find. Changes of activity and new
// components are passed on to World.
bool Findable(const GameObject& o) {
  return !o.isDestroyRequested();
}

GameObject* FindActiveByName(GameObject& obj, std::string_view name) {
  if (!obj.activeInHierarchy() || !Findable(obj)) return nullptr;
  if (obj.name() == name) return &obj;
  for (Transform* child : obj.transform().children()) {
    if (GameObject* found = FindActiveByName(child->gameObject(), name)) return found;
  }
  return nullptr;
}

// With firstOnly, out must be empty on entry: the loop takes any entry in it as a match and stops
// after the first child.
void CollectTagged(GameObject& obj, std::string_view tag, std::vector<GameObject*>& out,
                   bool firstOnly) {
  if (!obj.activeInHierarchy() || !Findable(obj)) return;
  if (obj.tag() == tag) {
    out.push_back(&obj);
    if (firstOnly) return;
  }
  for (Transform* child : obj.transform().children()) {
    CollectTagged(child->gameObject(), tag, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  auto* obj = new GameObject(std::move(name));
  if (parent) {
    obj->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&obj->transform_);
  } else {
    World::AddRoot(obj);
  }
  // Set directly because the new object has no components to notify yet; under an inactive parent
  // it starts inactive in the hierarchy although activeSelf_ is true.
  obj->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  return obj;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (GameObject* root : World::roots()) {
      if (GameObject* found = FindActiveByName(*root, nameOrPath)) return found;
    }
    return nullptr;
  }
  if (slash == 0) return Find(nameOrPath.substr(1));  // "/A/B": A is a root anyway
  // CanvasGlobal/MenuPlay/Image splits into CanvasGlobal and MenuPlay/Image.
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  for (GameObject* root : World::roots()) {
    if (root->name() != first || !Findable(*root)) continue;
    if (rest.empty()) return root;
    // Root names may repeat, so a failed path moves on to the next root of that name.
    if (Transform* t = root->transform_.Find(rest)) return &t->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* root : World::roots()) {
    CollectTagged(*root, tag, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* root : World::roots()) CollectTagged(*root, tag, out, false);
  return out;
}

std::vector<GameObject*> GameObject::RootObjects() {
  return World::roots();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  World::RefreshActivity(*this);
}

GameObject* GameObject::parent() const {
  Transform* p = transform_.parent();
  return p ? &p->gameObject() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view path) const {
  Transform* t = transform_.Find(path);
  return t ? &t->gameObject() : nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  // The reference is taken before the move empties the pointer; the component itself stays at the
  // same address.
  Component& c = *component;
  // The owner must be set before ComponentAdded, since on an active object Awake and OnEnable run
  // at once and may reach for it.
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  World::ComponentAdded(c);
}

void DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject& root = obj->transform().root()->gameObject();
  root.survivesSceneLoad_ = true;
}

}  // namespace engine
