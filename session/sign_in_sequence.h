// The start screen's play sequence: with the platform signed in, register (first sign-in on this
// device) or log in on the game server, fetch the player's record, missions and ranking, and
// open the scene "game". Every server call blocks. Nothing fails in silence: a returning device
// that cannot reach the server plays offline from its stored record; a first sign-in that cannot
// reach it says so and the play button reads "Retry"; a server that no longer knows this device
// asks whether to start a new game here, and the next press registers (the device keeps its
// stars). Queued level results are sent at every sign-in.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace prismdrop {

// Stored-settings key of the server's user id of this device's player (text, empty = never
// signed in on this device).
inline constexpr const char* kUserIdKey = "user_id";

// Stored-settings key (int, 1 = yes) set when a first sign-in has registered but the server's
// level progress has not been copied to the device yet. While set, the next sign-in takes the
// restoring path even though "user_id" is stored, so a failure part-way loses no progress.
inline constexpr const char* kRestorePendingKey = "ServerProgressPending";

// What the start screen tells the player when the sign-in did not get through.
inline constexpr const char* kCantReachServerNotice =
    "Can't reach the game server. Check your connection and try again.";
inline constexpr const char* kUnknownDeviceNotice =
    "This server doesn't know this device. Start a new game here?";
inline constexpr const char* kSignInRefusedNotice =
    "The game server did not sign you in. Try again in a moment.";

class SignInSequence {
 public:
  // Runs the sequence for the play button `playButton`, whose child "Loading" is shown while
  // the records download and whose child "Label" names what the next press does.
  static void Play(engine::GameObject& playButton);

  // Whether the next press registers this device anew (the player was asked after the server
  // did not know it).
  static bool newGameOffered() { return newGameOffered_; }
  // Back to the start values (tests and tools).
  static void Reset() { newGameOffered_ = false; }

 private:
  static inline bool newGameOffered_ = false;
};

// The component of the start scene's play button; its click calls Play.
class StartPlayButton : public engine::Component {
 public:
  void Play();
};

}  // namespace prismdrop
