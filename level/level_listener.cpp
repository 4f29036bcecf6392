// The registry of the level engine's listeners.
#include "level/level_listener.h"

#include <algorithm>

namespace prismdrop {

std::vector<LevelListeners::Entry>& LevelListeners::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

void LevelListeners::Add(engine::Component& owner, LevelListener& listener) {
  // Removing first keeps one entry per listener. A repeated Add therefore takes the new owner and
  // moves the listener to the end of the call order.
  Remove(listener);
  Entries().push_back({&owner, &listener});
}

void LevelListeners::Remove(const LevelListener& listener) {
  std::erase_if(Entries(), [&](const Entry& e) { return e.listener == &listener; });
}

void LevelListeners::Reset() {
  Entries().clear();
}

int LevelListeners::count() {
  return static_cast<int>(Live().size());
}

std::vector<LevelListener*> LevelListeners::Live() {
  // Entries whose owner handle has gone empty are dropped before the copy is made, so their
  // listener pointers are not called.
  std::erase_if(Entries(), [](const Entry& e) { return !e.owner; });
  std::vector<LevelListener*> live;
  for (const Entry& e : Entries()) live.push_back(e.listener);
  return live;
}

int LevelListeners::RateEvery() {
  int every = 0;
  // The search starts from 0, so an empty registry gives 0, and listeners answering 3 and 5 give
  // 5.
  for (const LevelListener* listener : Live()) every = std::max(every, listener->RateEvery());
  return every;
}

bool LevelListeners::LosesLifeEveryGame() {
  const auto live = Live();
  return std::any_of(live.begin(), live.end(),
                     [](const LevelListener* l) { return l->LosesLifeEveryGame(); });
}

}  // namespace prismdrop
