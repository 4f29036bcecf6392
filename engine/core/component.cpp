// Component: enabling, routines and the readable type name.
#include "engine/core/component.h"

#include "engine/core/guard.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/world.h"

namespace engine {

// Kills the component's routines when it is destroyed, and otherwise passes enabling to World and
// routine calls to RoutineScheduler.
Component::~Component() {
  for (auto& r : routines_) RoutineScheduler::Kill(*r);
}

void Component::enabled(bool value) {
  // World is told only of real changes.
  if (enabled_ == value) return;
  enabled_ = value;
  World::ComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return RoutineScheduler::Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
  // An empty handle or another component's routine is ignored.
  if (routine.state() && routine.state()->owner == this) RoutineScheduler::Kill(*routine.state());
}

void Component::StopAllRoutines() {
  RoutineScheduler::KillAll(*this);
}

int Component::runningRoutineCount() const {
  int n = 0;
  // Finished routines can still be in the list, so its size would count too many.
  for (const auto& r : routines_) n += r->finished ? 0 : 1;
  return n;
}

std::string Component::typeName() const {
  // Dereferencing gives the derived class, not Component.
  return TypeName(typeid(*this));
}

}  // namespace engine
