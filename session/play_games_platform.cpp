// The platform sign-in: answers are delivered by a frame loop hook one frame or more after the
// request, like a platform service calling back on the main thread.
#include "session/play_games_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/frame_loop.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "session/player_id_store.h"

namespace prismdrop {

// Answers sign-in requests from a frame hook instead of inside the call. Authenticate queues the
// callback with the current frame number, and DeliverPending later takes out the requests of
// earlier frames, runs SignIn for each and passes on the status. SignIn returns the forced status
// if there is one; otherwise it loads or creates the player id and keeps it for GetUserId. The
// names converted here are also what the environment variable is matched against.
const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::InternalError:
      return "InternalError";
    case SignInStatus::Canceled:
      return "Canceled";
  }
  return "Unknown";
}

std::optional<SignInStatus> ParseSignInStatus(const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Names are compared through SignInStatusName, so a new status must be added to this list as
  // well as to that switch.
  for (SignInStatus status :
       {SignInStatus::Success, SignInStatus::InternalError, SignInStatus::Canceled}) {
    std::string name = SignInStatusName(status);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == name) return status;
  }
  return std::nullopt;
}

namespace {

std::optional<SignInStatus> ForcedStatusFromEnvironment() {
  const char* value = std::getenv("PRISMDROP_SIGNIN");
  // An empty variable counts as unset and gives no warning.
  if (value == nullptr || *value == '\0') return std::nullopt;
  auto status = ParseSignInStatus(value);
  if (!status) {
    engine::LogWarning("PlayGames: PRISMDROP_SIGNIN=\"", value,
                       "\" is not Success, InternalError or Canceled; signing in normally");
  }
  return status;
}

}  // namespace

PlayGamesPlatform& PlayGamesPlatform::Instance() {
  static PlayGamesPlatform platform;
  return platform;
}

PlayGamesPlatform::PlayGamesPlatform() : forced_(ForcedStatusFromEnvironment()) {}

void PlayGamesPlatform::Authenticate(Callback callback) {
  // The hook is added by the first request only; later requests share it until Reset removes it.
  if (hookId_ < 0) {
    hookId_ = engine::FrameLoop::AddHook(engine::FrameHook::AfterInput,
                                         [] { Instance().DeliverPending(); });
  }
  pending_.push_back({std::move(callback), engine::Time::frameCount()});
}

SignInStatus PlayGamesPlatform::SignIn() {
  // A forced answer, even Success, returns before the id is touched, so GetUserId keeps whatever
  // it held.
  if (forced_) return *forced_;
  const std::filesystem::path dir = dataDir_.empty() ? engine::Settings::DataDir() : dataDir_;
  PlayerIdResult result = LoadOrCreatePlayerId(dir);
  if (!result.id) {
    engine::LogError("PlayGames: sign-in failed: ", result.error);
    return SignInStatus::InternalError;
  }
  userId_ = std::move(*result.id);
  return SignInStatus::Success;
}

void PlayGamesPlatform::DeliverPending() {
  const uint64_t now = engine::Time::frameCount();
  // Answers go out in request order; a callback may start another sign-in, answered later.
  std::vector<Pending> due;
  // The comparison is strict: a request made in frame 7 is not answered if the hook runs later in
  // frame 7, but in frame 8. The stable partition keeps the request order in both groups.
  auto firstLater = std::stable_partition(
      pending_.begin(), pending_.end(), [now](const Pending& p) { return p.frameRequested < now; });
  due.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(firstLater));
  // The due requests leave `pending_` before any callback runs, because a callback that calls
  // Authenticate appends to that vector and could invalidate a loop over it.
  pending_.erase(pending_.begin(), firstLater);
  for (Pending& request : due) {
    const SignInStatus status = SignIn();
    // The sign-in has already run here, so a request without a callback still updates the user id.
    if (!request.callback) continue;
    engine::RunGuarded([&] { request.callback(status); },
                       [] { return std::string("PlayGamesPlatform.Authenticate callback"); });
  }
}

void PlayGamesPlatform::Reset() {
  if (hookId_ >= 0) engine::FrameLoop::RemoveHook(hookId_);
  // Back at -1, the next Authenticate adds a new hook; without this, requests would be queued and
  // never answered.
  hookId_ = -1;
  pending_.clear();
  userId_.clear();
  forced_ = ForcedStatusFromEnvironment();
  dataDir_.clear();
}

}  // namespace prismdrop
