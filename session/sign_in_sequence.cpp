// The sign-in sequence of the start screen.
#include "session/sign_in_sequence.h"

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/graphics/text.h"
#include "net/player_wait.h"
#include "net/server_api.h"
#include "session/android_api.h"
#include "session/click_sound.h"
#include "session/offline_session.h"
#include "session/pending_boost_uses.h"
#include "session/pending_stage_results.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

const char* Flag(bool value) {
  return value ? "true" : "false";
}

void KeepUserId(const std::string& userId, bool restorePending) {
  engine::Settings::SetString(kUserIdKey, userId);
  if (restorePending) {
    engine::Settings::SetInt(kRestorePendingKey, 1);
  }
  engine::Settings::Save();
}

void OpenGameScene() {
  if (!engine::SceneManager::LoadScene("game")) {
    engine::LogError("Start: signed in, but the scene \"game\" could not be opened");
  }
}

// The session is online again and holds the server's record just read: the boost uses kept
// while the server was away are sent first (the session shows them taken off), then the device
// keeps a copy of the record for a later start without the server, and the level results kept
// meanwhile are sent. A failure leaves them waiting for the next report or use; it does not keep
// the player from playing.
void SignedIn(ServerApi& api) {
  OfflineSession::End();
  SendPendingBoostUses(api, [&api](const std::optional<ServerError>& usesError) {
    if (usesError) engine::LogWarning("Start: queued boost uses stay queued: ", usesError->what());
    OfflineSession::StoreRecord();
    SendPendingStageResults(api, [](const std::optional<ServerError>& error) {
      if (error) engine::LogWarning("Start: queued level results stay queued: ", error->what());
    });
  });
}

// The press after this one: `label` on the play button and `notice` saying why.
void Offer(engine::GameObject* playButton, const char* label, const char* notice) {
  engine::GameObject* child = playButton ? playButton->FindChild("Label") : nullptr;
  if (child) {
    if (auto* text = child->GetComponent<engine::Text>()) text->text = label;
  }
  Notice::Show(notice);
}

// A returning device that cannot reach the server plays from its stored record, unless a first
// sign-in broke off before the progress was copied (then the device has nothing to play from).
bool PlayOffline(ServerApi& api) {
  if (engine::Settings::GetInt(kRestorePendingKey, 0) != 0 || !OfflineSession::LoadRecord()) {
    return false;
  }
  engine::Log("Start: the game server cannot be reached; playing offline");
  OfflineSession::Begin();
  api.RenewWith(PlatformSignIn());  // the first call once the server is back signs in
  OpenGameScene();
  return true;
}

}  // namespace

GameServerAuth::LoginRequest PlatformSignIn() {
  GameServerAuth::LoginRequest request;
  request.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  request.set_google_id(AndroidAPI::ID);
  return request;
}

void DownloadRecords(ServerApi& api, bool restoreProgress,
                     std::function<void(const std::optional<ServerError>&)> onDone) {
  api.GetUserInfo([&api, restoreProgress, onDone](const CallResult<User::GetUserInfoReply>& info) {
    if (!info.ok()) return onDone(info.error);
    api.GetMissionInfo([&api, restoreProgress, onDone, info](const auto& missions) {
      if (!missions.ok()) return onDone(missions.error);
      api.GetUserRankList([&api, restoreProgress, onDone, info](const auto& ranking) {
        if (!ranking.ok()) return onDone(ranking.error);
        // A first sign-in: the server's level progress replaces the local one.
        GamState::setUserData(info.reply, restoreProgress);
        if (restoreProgress) {
          engine::Settings::DeleteKey(kRestorePendingKey);
          engine::Settings::Save();
        }
        SignedIn(api);
        onDone(std::nullopt);
      });
    });
  });
}

// One press of the play button, from the first call to the scene "game" or to what the next
// press will do. It lives in the answers of its calls.
class SignInSequence::Run {
 public:
  Run(ServerApi& api, engine::GameObject& playButton, bool returning)
      : api_(api), playButton_(&playButton), returning_(returning) {
    loading_ = playButton.FindChild("Loading");
    if (!loading_) engine::LogWarning("Start: the play button has no child \"Loading\"");
  }

  // Registers the platform id: on a first sign-in the server's progress then replaces the
  // device's (`restoreProgress`); a new game on a device the server forgot keeps the device's.
  static void Register(std::shared_ptr<Run> run, bool restoreProgress) {
    run->api_.Register(
        GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", AndroidAPI::ID, "",
        [run, restoreProgress](const CallResult<GameServerAuth::GameServerAuthReply>& answer) {
          if (!answer.ok()) return run->Failed(*answer.error);
          engine::Log("Register success : ", Flag(answer.reply.success()));
          engine::Log("Register user_id : ", answer.reply.user_id());
          if (!answer.reply.success()) return run->Stop("Retry", kSignInRefusedNotice);
          KeepUserId(answer.reply.user_id(), restoreProgress);
          Download(run, restoreProgress);
        });
  }

  // Returning device: log in by the platform id (the stored user id is not sent).
  static void LogIn(std::shared_ptr<Run> run) {
    run->api_.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", AndroidAPI::ID, "",
                    [run](const CallResult<GameServerAuth::GameServerAuthReply>& answer) {
                      if (!answer.ok()) return run->Failed(*answer.error);
                      engine::Log("Login success : ", Flag(answer.reply.success()));
                      engine::Log("Login user_id : ", answer.reply.user_id());
                      if (!answer.reply.success()) {
                        newGameOffered_ = true;
                        return run->Stop("New game", kUnknownDeviceNotice);
                      }
                      // A first sign-in that broke off before the progress was copied finishes it
                      // now.
                      const bool restorePending =
                          engine::Settings::GetInt(kRestorePendingKey, 0) != 0;
                      KeepUserId(answer.reply.user_id(), false);
                      Download(run, restorePending);
                    });
  }

 private:
  static void Download(std::shared_ptr<Run> run, bool restoreProgress) {
    run->ShowLoading(true);
    DownloadRecords(run->api_, restoreProgress,
                    [run, restoreProgress](const std::optional<ServerError>& error) {
                      if (error) return run->Failed(*error);
                      inProgress_ = false;
                      // A first sign-in opened the scene "game" with the restored progress.
                      if (!restoreProgress) OpenGameScene();
                    });
  }

  void ShowLoading(bool shown) {
    if (loading_) loading_->SetActive(shown);
  }

  // The sequence ends on the start screen: the next press does what `label` says.
  void Stop(const char* label, const char* notice) {
    inProgress_ = false;
    ShowLoading(false);
    Offer(playButton_.get(), label, notice);
  }

  // A call failed: a returning device that cannot reach the server plays offline; otherwise the
  // player is told, and the next press tries again.
  void Failed(const ServerError& error) {
    engine::LogWarning("Start: ", error.what());
    if (returning_ && IsUnreachable(error.code()) && PlayOffline(api_)) {
      inProgress_ = false;
      return;
    }
    Stop("Retry", IsUnreachable(error.code()) ? kCantReachServerNotice : kSignInRefusedNotice);
  }

  ServerApi& api_;
  engine::ObjectRef playButton_;
  engine::ObjectRef loading_;
  bool returning_;
  PlayerWait::Token wait_ = PlayerWait::Begin();  // the player waits while the press is answered
};

void SignInSequence::Play(engine::GameObject& playButton) {
  const std::string storedUserId = engine::Settings::GetString(kUserIdKey, "");
  if (!AndroidAPI::isLogIn || inProgress_) return;  // a press while one is answered does nothing
  PlayClickSound();
  if (ServerApi::Instance == nullptr) {
    engine::LogError("Start: no ServerApi exists; the program creates it at start");
    return;
  }
  ServerApi& api = *ServerApi::Instance;
  api.Init();
  inProgress_ = true;
  auto run = std::make_shared<Run>(api, playButton, !storedUserId.empty());
  if (storedUserId.empty() || newGameOffered_) {
    newGameOffered_ = false;
    // A new game on a device the server forgot keeps the device's stars.
    Run::Register(run, storedUserId.empty());
  } else {
    Run::LogIn(run);
  }
}

void StartPlayButton::Play() {
  SignInSequence::Play(gameObject());
}

}  // namespace prismdrop
