// The offline session's retry timer.
#include "session/offline_sync.h"

#include <memory>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "net/server_api.h"
#include "session/offline_session.h"
#include "session/sign_in_sequence.h"

namespace prismdrop {

// Retries the sign-in while the session is offline, one try at a time. A tick sets the due time, a
// later one starts the try, and its answer clears both the flag and the due time, so the next tick
// takes a new delay from the backoff. A tick that finds the session online drops the schedule and
// resets the backoff.
void OfflineSync::Tick(ServerApi& api, double now) {
  if (inFlight_) return;
  if (!OfflineSession::active()) {
    nextTry_.reset();
    backoff_.Reset();
    return;
  }
  if (!nextTry_) nextTry_ = now + backoff_.NextDelay();
  if (now >= *nextTry_) Try(api);
}

void OfflineSync::Try(ServerApi& api) {
  // Set before any call goes out, so ticks arriving before the answer can't start a second try.
  inFlight_ = true;
  api.Init();
  const GameServerAuth::LoginRequest signIn = PlatformSignIn();
  api.Login(signIn.authtype(), "", "", "", "", signIn.google_id(), "",
            [this, &api](const CallResult<GameServerAuth::GameServerAuthReply>& answer) {
              // A refusal counts as a failed try just like a lost connection, but only the refusal
              // is logged here.
              if (!answer.ok() || !answer.reply.success()) {
                if (answer.ok()) engine::LogWarning("SYNC: the game server refused the sign-in");
                return Tried(false);
              }
              DownloadRecords(api, false, [this](const std::optional<ServerError>& error) {
                if (error) engine::LogWarning("SYNC: ", error->what());
                Tried(!error);
              });
            });
}

// The next try is timed from the next tick, the first moment the timer sees the answer.
void OfflineSync::Tried(bool signedIn) {
  inFlight_ = false;
  nextTry_.reset();
  if (signedIn) {
    engine::Log("SYNC: the game server is back; playing online again");
    backoff_.Reset();
  }
}

void OfflineSync::Install() {
  // The static pointer also marks the hook as installed, so a second call can't make the timer
  // tick twice a frame.
  static std::unique_ptr<OfflineSync> timer;
  if (timer) return;
  timer = std::make_unique<OfflineSync>();
  engine::FrameLoop::AddHook(engine::FrameHook::AfterInput, [] {
    if (ServerApi::Instance)
      timer->Tick(*ServerApi::Instance, engine::Time::unscaledTimeAsDouble());
  });
}

}  // namespace prismdrop
