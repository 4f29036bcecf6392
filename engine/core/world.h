// The engine's scene state: the object table behind handles, root objects, the update list,
// pending starts and destructions. Internal to the engine and its test harness; game code uses
// GameObject, Component and Destroy instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;

struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

class World {
 public:
  // --- Object table ---
  static ObjectId Register(Object* obj);
  static void Unregister(Object* obj);
  static Object* Lookup(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const ObjectSlot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

  // --- Hierarchy ---
  static void AddRoot(GameObject* obj);
  static void RemoveRoot(GameObject* obj);
  static const std::vector<GameObject*>& roots() { return roots_; }
  // Recomputes activeInHierarchy below `obj` and runs OnEnable/OnDisable (and Awake) as needed.
  static void RefreshActivity(GameObject& obj);

  // --- Lifecycle ---
  // While suspended (a scene or prefab is being built) components get no callbacks; Resume runs
  // Awake/OnEnable for everything built meanwhile, in hierarchy order.
  static void SuspendLifecycle() { ++suspended_; }
  static void ResumeLifecycle(const std::vector<GameObject*>& built);
  static bool lifecycleSuspended() { return suspended_ > 0; }
  static void ComponentAdded(Component& c);
  static void ComponentEnabledChanged(Component& c);

  // --- Destruction ---
  static void RequestDestroy(Object* obj, float delaySeconds);
  // Destroys at once; only allowed outside the frame phases (tests, scene loads, shutdown).
  static void DestroyNow(Object* obj);
  // Delayed destroys that fell due, then every requested destroy. Called at the end of a frame.
  static void ProcessDestroys();

  // --- Frame phases (called by the frame loop) ---
  enum class Phase { FixedUpdate, Update, LateUpdate };
  static void RunPhase(Phase phase);
  // Runs pending Start calls and lets components added since the last phase join the list.
  static void JoinPending();
  static void NotifyApplicationPause(bool paused);
  static void NotifyApplicationQuit();

  // Destroys every object and routine and forgets all state (tests and shutdown).
  static void Reset();
  static size_t objectCount() { return liveObjects_; }

 private:
  struct Delayed {
    ObjectId id;
    double due;  // scaled time
  };
  static void DestroyTree(GameObject& obj);
  static void DestroyComponent(Component& c);
  static void CallEnable(Component& c);
  static void CallDisable(Component& c);
  static void ApplyActivity(GameObject& obj, bool parentActive);
  static void ForEachEnabled(const char* method, void (*call)(Component&, bool), bool arg);

  static inline std::vector<ObjectSlot> slots_;  // slot 0 stays empty: it means "none"
  static inline std::vector<uint32_t> freeSlots_;
  static inline size_t liveObjects_ = 0;
  static inline std::vector<GameObject*> roots_;
  static inline std::vector<Component*> updateList_;
  static inline std::vector<Component*> joining_;
  static inline std::vector<Component*> startQueue_;
  static inline size_t nullsInUpdateList_ = 0;
  static inline std::vector<ObjectId> destroyQueue_;
  static inline std::vector<Delayed> delayed_;
  static inline int suspended_ = 0;
  static inline bool walking_ = false;
};

}  // namespace engine
