// OfflineMark: a small "offline" word in a corner of the map while the game plays without its
// server (the start-up could not reach it), so the player knows why shops need a connection and
// where their results wait. Its object builds its own overlay canvas; the word shows only on the
// map and only while the session is offline.
#pragma once

#include "engine/core/component.h"

namespace prismdrop {

class OfflineMark : public engine::Component {
 public:
  static constexpr const char* kText = "offline";

  // Whether the mark is on screen now (tests read it).
  bool shown() const;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace prismdrop
