// The start screen's play sequence: with the platform signed in, register (first sign-in on this
// device) or log in on the game server, fetch the player's record, missions and ranking, and
// open the scene "game". The calls are answered on later frames; a press while they are on their
// way does nothing. Nothing fails in silence: a returning device
// that cannot reach the server plays offline from its stored record; a first sign-in that cannot
// reach it says so and the play button reads "Retry"; a server that no longer knows this device
// asks whether to start a new game here, and the next press registers (the device keeps its
// stars). Queued level results are sent at every sign-in.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "net/server_error.h"
#include "proto/GameServerAuth.pb.h"

class ServerApi;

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
  // Whether a press is being answered.
  static bool inProgress() { return inProgress_; }
  // Back to the start values (tests and tools).
  static void Reset() { newGameOffered_ = inProgress_ = false; }

 private:
  class Run;
  static inline bool newGameOffered_ = false;
  static inline bool inProgress_ = false;
};

// The sign-in the game makes: by the platform id (the stored user id is not sent).
GameServerAuth::LoginRequest PlatformSignIn();

// After a sign-in: fetches the player's record, missions and ranking, puts the record into the
// session (with `restoreProgress` also the server's level progress, which opens the scene
// "game"), ends an offline session and sends the queued level results. `onDone` gets the error
// of the call that failed, or nullopt.
void DownloadRecords(ServerApi& api, bool restoreProgress,
                     std::function<void(const std::optional<ServerError>&)> onDone);

// The component of the start scene's play button; its click calls Play.
class StartPlayButton : public engine::Component {
 public:
  void Play();
};

}  // namespace prismdrop
