// Components: behaviour attached to a game object. The engine calls the lifecycle methods below;
// each call is guarded, so an exception thrown by one logs a line naming it and the game goes on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return gameObject_->transform(); }
  const std::string& name() const { return gameObject_->name(); }
  const std::string& tag() const { return gameObject_->tag(); }
  bool CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

  // A disabled component gets no updates (its routines keep running; deactivating the object
  // ends them).
  bool enabled() const { return enabled_; }
  void enabled(bool value);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const {
    return gameObject_->GetComponent<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
  }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) const {
    return gameObject_->AddComponent<T>(std::forward<Args>(args)...);
  }

  // --- Routines ---
  // Runs `routine` at once up to its first wait and keeps it running with this component as its
  // owner. On an inactive object nothing starts (logged) and the handle is empty.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();
  // Routines of this component still running.
  int runningRoutineCount() const;

  // The class name used in log lines ("ItemScript").
  std::string typeName() const;

 protected:
  // --- Lifecycle, in the order the engine calls them ---
  virtual void Awake() {}     // once, when the object is first active (after fields are read)
  virtual void OnEnable() {}  // each time it becomes active and enabled
  virtual void Start() {}     // once, before its first update
  // The empty defaults mark the component, so the per-frame walk skips a phase it has no
  // handler for (every override replaces the marking).
  virtual void FixedUpdate() { noFixedUpdate_ = true; }  // every fixed step (0.02 s, scaled)
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}  // each time it stops being active and enabled, and before destroy
  virtual void OnDestroy() {}  // once, when the component or its object is destroyed
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  bool destroyed_ = false;      // OnDestroy ran
  bool inStartQueue_ = false;
  bool noFixedUpdate_ = false;  // the phase handlers are the empty defaults
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  int32_t listIndex_ = -1;  // position in the world's update list, -1 when not in it
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
};

}  // namespace engine
