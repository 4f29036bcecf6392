// The start screen's play sequence: with the platform signed in, register (first sign-in on this
// device) or log in on the game server, fetch the player's record, missions and ranking, and
// open the scene "game". Every server call blocks; a failing call ends the sequence with its
// ServerError, which the engine's handler boundary logs.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

// Stored-settings key of the server's user id of this device's player (text, empty = never
// signed in on this device).
inline constexpr const char* kUserIdKey = "user_id";

// Stored-settings key (int, 1 = yes) set when a first sign-in has registered but the server's
// level progress has not been copied to the device yet. While set, the next sign-in takes the
// restoring path even though "user_id" is stored, so a failure part-way loses no progress.
inline constexpr const char* kRestorePendingKey = "ServerProgressPending";

class SignInSequence {
 public:
  // Runs the sequence for the play button `playButton`, whose child "Loading" is shown while
  // the records download.
  static void Play(engine::GameObject& playButton);
};

// The component of the start scene's play button; its click calls Play.
class StartPlayButton : public engine::Component {
 public:
  void Play();
};
