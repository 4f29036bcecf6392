// The scene state behind GameObject and Component: object table, activity changes with their
// callbacks, the update list with deferred joins, and deferred destruction.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Depth of engine callbacks currently running; immediate destruction is refused inside them.
int callbackDepth = 0;

// Wraps each component callback so that callbackDepth is above zero while the handler runs.
// DestroyNow reads that count, so the component and its object can't be deleted underneath a
// running handler.
template <class Fn>
void Call(Component& c, const char* method, Fn&& fn) {
  ++callbackDepth;
  RunGuarded(fn, [&] { return HandlerName(c, method); });
  --callbackDepth;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Object table

ObjectId World::Register(Object* obj) {
  // Ids therefore start at index 1; the first object registered gets {1, 1}.
  if (slots_.empty()) slots_.emplace_back();  // slot 0 means "none"
  uint32_t index;
  if (!freeSlots_.empty()) {
    // A reused slot already carries the generation Unregister raised, so the new id differs from
    // the one its last occupant had.
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].object = obj;
  ++liveObjects_;
  return ObjectId{index, slots_[index].generation};
}

void World::Unregister(Object* obj) {
  ObjectId id = obj->id();
  if (id.index == 0 || id.index >= slots_.size()) return;
  ObjectSlot& s = slots_[id.index];
  // A second call for the same object stops here, because its slot no longer points to it;
  // otherwise the index would enter freeSlots_ twice and two objects would share a slot.
  if (s.object != obj || s.generation != id.generation) return;
  s.object = nullptr;
  // Raising the generation makes old ids fail in Lookup: after slot 3 is freed at generation 1,
  // {3, 1} gives null and the next occupant is {3, 2}. On wrap-around the count skips 0.
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  freeSlots_.push_back(id.index);
  --liveObjects_;
}

// ---------------------------------------------------------------------------------------------
// Hierarchy and activity

void World::AddRoot(GameObject* obj) {
  roots_.push_back(obj);
}

void World::RemoveRoot(GameObject* obj) {
  std::erase(roots_, obj);
}

void World::RefreshActivity(GameObject& obj) {
  Transform* parent = obj.transform_.parent();
  bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  ApplyActivity(obj, parentActive);
}

void World::ApplyActivity(GameObject& obj, bool parentActive) {
  bool active = parentActive && obj.activeSelf_;
  // A child's state depends only on this result and its own activeSelf_, so an unchanged object
  // ends the walk for its whole subtree.
  if (active == obj.activeInHierarchy_) return;  // children keep their state too
  obj.activeInHierarchy_ = active;
  ObjectRef self(&obj);
  // While a build is suspended only the flags change; ResumeLifecycle makes the missing calls
  // later.
  if (!lifecycleSuspended()) {
    if (active) {
      // Indexing with a fresh size() each turn copes with handlers that add components, and the
      // loop stops as soon as a handler deactivates the object.
      for (size_t i = 0; i < obj.components_.size() && obj.activeInHierarchy_; ++i) {
        Component& c = *obj.components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) {
          c.awoken_ = true;
          Call(c, "Awake", [&] { c.Awake(); });
        }
        if (c.enabled_ && obj.activeInHierarchy_) CallEnable(c);
      }
    } else {
      for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        CallDisable(c);
        // Runs for disabled components too, since CallDisable returns early for them and would
        // leave their routines running.
        RoutineScheduler::KillAll(c);
      }
    }
  }
  if (!self) return;
  // Copied because handlers further down may reparent or add children while the loop runs.
  std::vector<Transform*> children = obj.transform_.children();
  for (Transform* child : children) {
    // Passes the current flag rather than the local `active`: a handler may have toggled the
    // object, and that nested call has already updated the children.
    ApplyActivity(child->gameObject(), obj.activeInHierarchy_);
  }
}

void World::CallEnable(Component& c) {
  if (c.enabledCalled_ || c.destroyed_) return;
  // Set before the handler runs, so OnEnable isn't entered twice, and a component that disables
  // itself inside OnEnable still gets its OnDisable.
  c.enabledCalled_ = true;
  Call(c, "OnEnable", [&] { c.OnEnable(); });
  // Start is owed once per component. One that is disabled and enabled again before JoinPending is
  // still queued and must not be added twice.
  if (!c.started_ && !c.inStartQueue_) {
    c.inStartQueue_ = true;
    startQueue_.push_back(&c);
  }
}

void World::CallDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  Call(c, "OnDisable", [&] { c.OnDisable(); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::ComponentAdded(Component& c) {
  // Queued before the early return, so components built while suspended or on inactive objects
  // also reach the update list.
  joining_.push_back(&c);
  // Awake is only postponed here: ApplyActivity or ResumeLifecycle makes the call once the object
  // is active and callbacks are allowed.
  if (lifecycleSuspended() || !c.gameObject_->activeInHierarchy_) return;
  c.awoken_ = true;
  Call(c, "Awake", [&] { c.Awake(); });
  if (c.enabled_ && c.gameObject_->activeInHierarchy_) CallEnable(c);
}

void World::ComponentEnabledChanged(Component& c) {
  // Before Awake a change to the flag needs no callback; whoever runs Awake reads enabled_ right
  // after it.
  if (lifecycleSuspended() || c.destroyed_ || !c.awoken_) return;
  if (c.enabled_ && c.gameObject_->activeInHierarchy_) {
    CallEnable(c);
  } else {
    CallDisable(c);
  }
}

void World::ResumeLifecycle(const std::vector<GameObject*>& built) {
  if (suspended_ > 0) --suspended_;
  if (suspended_ > 0) return;  // an outer build finishes the job
  // The order is fixed before any callback runs, as handlers may change the hierarchy. Holding
  // ObjectRefs lets the second loop skip objects that are gone by then.
  std::vector<ObjectRef> order;
  for (GameObject* root : built) {
    if (!root) continue;
    root->VisitSubtree(false, [&order](const GameObject& o) {
      order.emplace_back(const_cast<GameObject*>(&o));
      return true;
    });
  }
  for (ObjectRef& ref : order) {
    GameObject* obj = ref.get();
    if (!obj) continue;
    for (size_t i = 0; i < obj->components_.size() && obj->activeInHierarchy_; ++i) {
      Component& c = *obj->components_[i];
      if (c.destroyed_) continue;
      // An earlier handler may already have woken this component, for example by activating its
      // object, so Awake is checked again here.
      if (!c.awoken_) {
        c.awoken_ = true;
        Call(c, "Awake", [&] { c.Awake(); });
      }
      if (c.enabled_ && obj->activeInHierarchy_) CallEnable(c);
    }
  }
}

void World::JoinPending() {
  if (!joining_.empty()) {
    for (Component* c : joining_) {
      c->listIndex_ = static_cast<int32_t>(updateList_.size());
      updateList_.push_back(c);
    }
    joining_.clear();
  }
  // Start handlers may enable or add components, which refills startQueue_. Swapping the batch out
  // keeps the iteration valid, and the outer loop runs until no Start is pending.
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    for (Component* c : batch) {
      // Cleared even when the component is skipped below: one that is disabled now can then be
      // queued again by its next CallEnable.
      c->inStartQueue_ = false;
      if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      Call(*c, "Start", [c] { c->Start(); });
    }
  }
}

void World::RunPhase(Phase phase) {
  JoinPending();
  walking_ = true;
  // Components added by handlers wait in joining_ until the next JoinPending, so they don't take
  // part in this walk.
  const size_t count = updateList_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = updateList_[i];
    if (!c) continue;
    // The handler check first: it spares most components the look at their object.
    const bool noHandler = phase == Phase::FixedUpdate ? c->noFixedUpdate_
                           : phase == Phase::Update    ? c->noUpdate_
                                                       : c->noLateUpdate_;
    if (noHandler || !c->started_ || !c->enabled_ || c->destroyed_ ||
        !c->gameObject_->activeInHierarchy_)
      continue;
    switch (phase) {
      case Phase::FixedUpdate:
        Call(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
        break;
      case Phase::Update:
        Call(*c, "Update", [c] { c->Update(); });
        break;
      case Phase::LateUpdate:
        Call(*c, "LateUpdate", [c] { c->LateUpdate(); });
        break;
    }
  }
  walking_ = false;
}

void World::ForEachEnabled(const char* method, void (*call)(Component&, bool), bool arg) {
  // Snapshot both lists: a handler may add components (they are not called this time).
  std::vector<ObjectId> targets;
  for (const auto* list : {&updateList_, &joining_}) {
    for (Component* c : *list) {
      // Uses enabledCalled_, not enabled_, so only components that have had OnEnable without a
      // matching OnDisable are told.
      if (c && !c->destroyed_ && c->enabledCalled_) targets.push_back(c->id());
    }
  }
  for (ObjectId id : targets) {
    auto* c = static_cast<Component*>(Lookup(id));
    // Checked again because a handler earlier in this loop may have disabled the component.
    if (c && c->enabledCalled_) Call(*c, method, [c, call, arg] { call(*c, arg); });
  }
}

void World::NotifyApplicationPause(bool paused) {
  ForEachEnabled(
      "OnApplicationPause", [](Component& c, bool p) { c.OnApplicationPause(p); }, paused);
}

void World::NotifyApplicationQuit() {
  ForEachEnabled(
      "OnApplicationQuit", [](Component& c, bool) { c.OnApplicationQuit(); }, false);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::RequestDestroy(Object* obj, float delaySeconds) {
  if (!obj || obj->destroyRequested_) return;
  if (delaySeconds > 0.0f) {
    // destroyRequested_ stays false while the delay runs, so an immediate request made meanwhile
    // still takes effect.
    delayed_.push_back(Delayed{obj->id(), Time::timeAsDouble() + delaySeconds});
    return;
  }
  obj->destroyRequested_ = true;
  destroyQueue_.push_back(obj->id());
}

void World::DestroyNow(Object* obj) {
  if (!obj) return;
  // Inside a frame or callback the request is queued instead, because callers up the stack still
  // hold raw pointers to objects.
  if (FrameLoop::inFrame() || callbackDepth > 0 || walking_) {
    LogError("World: immediate destruction of an object during a frame; use Destroy()");
    RequestDestroy(obj, 0.0f);
    return;
  }
  obj->destroyRequested_ = true;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyTree(*go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    DestroyComponent(*c);
  }
}

void World::ProcessDestroys() {
  if (!delayed_.empty()) {
    // The small margin absorbs rounding: something due at 2.000005 is destroyed when the clock
    // reads 2.0.
    double now = Time::timeAsDouble() + 1e-5;
    for (const Delayed& d : delayed_) {
      if (d.due > now) continue;
      if (Object* obj = Lookup(d.id); obj && !obj->destroyRequested_) {
        obj->destroyRequested_ = true;
        destroyQueue_.push_back(d.id);
      }
    }
    std::erase_if(delayed_, [now](const Delayed& d) { return d.due <= now; });
  }
  // OnDisable and OnDestroy handlers may request more destroys; these are carried out in this same
  // call.
  while (!destroyQueue_.empty()) {
    std::vector<ObjectId> batch;
    batch.swap(destroyQueue_);
    for (ObjectId id : batch) {
      Object* obj = Lookup(id);
      // Happens when an earlier entry took this object with it, such as a parent queued before its
      // child.
      if (!obj) continue;
      if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyTree(*go);
      } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponent(*c);
      }
    }
  }
  if (nullsInUpdateList_ > 0) {
    // Closes the gaps in one pass: [A, null, C] becomes [A, C], and C's listIndex_ goes from 2 to
    // 1.
    std::erase(updateList_, nullptr);
    for (size_t i = 0; i < updateList_.size(); ++i) {
      updateList_[i]->listIndex_ = static_cast<int32_t>(i);
    }
    nullsInUpdateList_ = 0;
  }
}

// Parents are disabled before their children but destroyed after them. For A with child B the
// calls are A.OnDisable, B.OnDisable, B.OnDestroy, A.OnDestroy.
void World::DestroyTree(GameObject& obj) {
  obj.destroyRequested_ = true;
  // Disable first (whole subtree), as if deactivated, then destroy from the leaves up.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    CallDisable(c);
    RoutineScheduler::KillAll(c);
  }
  // Copied because each child detaches itself from this transform as it is destroyed.
  std::vector<Transform*> children = obj.transform_.children();
  for (Transform* child : children) DestroyTree(child->gameObject());
  // Components added by OnDisable/OnDestroy handlers are destroyed too.
  while (!obj.components_.empty()) DestroyComponent(*obj.components_.back());
  obj.transform_.DetachFromParent();
  Unregister(&obj);
  delete &obj;
}

void World::DestroyComponent(Component& c) {
  c.destroyRequested_ = true;
  CallDisable(c);
  RoutineScheduler::KillAll(c);
  // OnDestroy is owed only to components that had Awake. Setting destroyed_ first keeps CallEnable
  // from enabling the component again during the handler.
  if (c.awoken_ && !c.destroyed_) {
    c.destroyed_ = true;
    Call(c, "OnDestroy", [&] { c.OnDestroy(); });
  }
  c.destroyed_ = true;
  RoutineScheduler::KillAll(c);  // routines started by OnDestroy end too
  if (c.listIndex_ >= 0 && static_cast<size_t>(c.listIndex_) < updateList_.size() &&
      updateList_[c.listIndex_] == &c) {
    // Leaves a gap instead of erasing, so the listIndex_ of later components stays right until
    // ProcessDestroys compacts the list.
    updateList_[c.listIndex_] = nullptr;
    ++nullsInUpdateList_;
  }
  c.listIndex_ = -1;
  std::erase(joining_, &c);
  if (c.inStartQueue_) std::erase(startQueue_, &c);
  Unregister(&c);
  // Fetched while `c` is still alive; the erase below deletes it, and the version count is raised
  // afterwards.
  GameObject& owner = *c.gameObject_;
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    list.erase(it);  // deletes the component
    ++owner.componentsVersion_;
  }
}

// slots_ and freeSlots_ are kept on purpose: with generations carrying on, ids from before the
// reset don't match objects made after it.
void World::Reset() {
  // A copy, so changes to roots_ during destruction can't disturb the loop.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots) {
    if (Lookup(root->id())) DestroyTree(*root);
  }
  RoutineScheduler::Reset();
  roots_.clear();
  updateList_.clear();
  joining_.clear();
  startQueue_.clear();
  destroyQueue_.clear();
  delayed_.clear();
  nullsInUpdateList_ = 0;
  suspended_ = 0;
  walking_ = false;
}

}  // namespace engine
