// LevelListener: what the level engine asks of the layers above it. The wallet (InitScript), the
// HUD score bar (ProgressBarScript) and the map camera (MapCamera) implement the calls they
// answer and register while they take part; a call nobody answers does nothing, and a setting
// nobody owns reads as its neutral value (0, false).
#pragma once

#include <vector>

#include "common/boost_type.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "level/game_state.h"

namespace prismdrop {

class LevelListener {
 public:
  virtual ~LevelListener() = default;

  // --- The wallet ---
  // Every new game status, for the rewarded-video bookkeeping.
  virtual void CheckAdsEvents(GameState /*state*/) {}
  virtual void AddLife(int /*count*/) {}
  virtual void ShowRate() {}
  // One boost of the kind is used up: a pre-level boost applied to the board, an armed boost
  // spent in play.
  virtual void SpendBoost(BoostType /*boost*/) {}
  // Remembers now as the time the player left the map (the wallet's "DateOfExit").
  virtual void StoreDateOfExit() {}
  // The rate prompt comes every this many prepared levels (0: never).
  virtual int RateEvery() const { return 0; }
  // A won level gives no life back.
  virtual bool LosesLifeEveryGame() const { return false; }

  // --- The HUD score bar ---
  // The filled fraction 0 .. 1 of the three-star score.
  virtual void UpdateScoreBar(float /*fraction*/) {}
  // A "STARS" line set new thresholds: the star marks are placed again.
  virtual void InitScoreBar() {}

  // --- The map camera ---
  virtual void SetMapCameraX(float /*x*/) {}  // keeps its height
  virtual void EnableMapCamera(bool /*enable*/) {}
};

// The registered listeners, called in registration order.
class LevelListeners {
 public:
  // `listener` takes part while `owner` exists (an owner destroyed without removing it is
  // skipped and dropped). Adding one twice keeps one entry.
  static void Add(engine::Component& owner, LevelListener& listener);
  static void Remove(const LevelListener& listener);
  // Forgets every listener: every test fixture and tool starts from here.
  static void Reset();
  static int count();

  // Calls `call` with `args` on every listener.
  template <class... Params, class... Args>
  static void Notify(void (LevelListener::*call)(Params...), Args&&... args) {
    for (LevelListener* listener : Live()) (listener->*call)(args...);
  }
  // The largest rate interval a listener gives, and whether any loses a life every game.
  static int RateEvery();
  static bool LosesLifeEveryGame();

 private:
  struct Entry {
    engine::Handle<engine::Component> owner;
    LevelListener* listener = nullptr;
  };
  static std::vector<Entry>& Entries();
  // The listeners whose owners exist, as a copy: a call may add or remove listeners.
  static std::vector<LevelListener*> Live();
};

}  // namespace prismdrop
