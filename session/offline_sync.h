// OfflineSync: while the game plays offline, tries the game server again on a backoff timer
// (1 s doubling to 5 minutes, with jitter): a silent sign-in by the platform id, then the
// player's record, missions and ranking, which ends the offline session and sends the queued
// level results. A success resets the timer; the player is never asked anything.
//
//   OfflineSync::Install();  // once at start: a frame hook ticks it on unscaled engine time
#pragma once

#include <optional>
#include <utility>

#include "net/backoff.h"

namespace prismdrop {

class ServerApi;

class OfflineSync {
 public:
  explicit OfflineSync(Backoff backoff = Backoff()) : backoff_(std::move(backoff)) {}

  // One step at `now` (seconds): schedules the first try when the session went offline, and
  // starts a try through `api` once its time has come and no try is on its way.
  void Tick(ServerApi& api, double now);
  // When the next try starts; nullopt while online.
  std::optional<double> nextTry() const { return nextTry_; }
  bool tryInFlight() const { return inFlight_; }

  // The process's timer, ticked by a frame hook with ServerApi::Instance (later calls do
  // nothing).
  static void Install();

 private:
  void Try(ServerApi& api);
  void Tried(bool signedIn);

  Backoff backoff_;
  std::optional<double> nextTry_;
  bool inFlight_ = false;
};

}  // namespace prismdrop
