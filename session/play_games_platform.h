// PlayGamesPlatform: the platform sign-in of this game, standing in for the phone's game
// services. Authenticate answers once per call, on the main thread during a later frame, with a
// SignInStatus; after Success, GetUserId gives the device's stable player id (a secret: never
// logged). PRISMDROP_SIGNIN=Canceled or InternalError (or SetForcedStatus) makes it refuse, so
// those paths can be tried by hand and in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace prismdrop {

enum class SignInStatus { Success = 0, InternalError = 1, Canceled = 2 };

// "Success", "InternalError", "Canceled".
const char* SignInStatusName(SignInStatus status);
// Parses those names (case-insensitive); nullopt for anything else.
std::optional<SignInStatus> ParseSignInStatus(const std::string& text);

class PlayGamesPlatform {
 public:
  using Callback = std::function<void(SignInStatus)>;

  static PlayGamesPlatform& Instance();

  // Starts a sign-in. `callback` is called exactly once, from the frame loop of a later frame.
  void Authenticate(Callback callback);
  // The signed-in player's id; empty before a successful sign-in.
  std::string GetUserId() const { return userId_; }

  // Answer every later sign-in with `status` instead of signing in (nullopt: sign in normally).
  // Starts from PRISMDROP_SIGNIN when that is set.
  void SetForcedStatus(std::optional<SignInStatus> status) { forced_ = status; }
  // Where the player id file lives; empty (default) means the settings store's data folder.
  void SetDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }

  // Forgets the signed-in id, pending callbacks and overrides (tests).
  void Reset();

 private:
  PlayGamesPlatform();
  // Called once per frame by the frame loop hook; answers the sign-ins started before this frame.
  void DeliverPending();
  SignInStatus SignIn();

  struct Pending {
    Callback callback;
    uint64_t frameRequested;  // Time::frameCount() when Authenticate ran
  };
  std::vector<Pending> pending_;
  std::optional<SignInStatus> forced_;
  std::filesystem::path dataDir_;
  std::string userId_;
  int hookId_ = -1;  // frame loop hook that delivers answers; -1 until the first sign-in
};

}  // namespace prismdrop
