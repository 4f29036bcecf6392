// The sign-in sequence of the start screen.
#include "session/sign_in_sequence.h"

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/graphics/text.h"
#include "net/server_api.h"
#include "session/android_api.h"
#include "session/click_sound.h"
#include "session/offline_session.h"
#include "session/pending_stage_results.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

const char* Flag(bool value) {
  return value ? "true" : "false";
}

// The loading indicator under the play button; shown while the records download and hidden
// again when a call fails, so a failed sign-in never leaves the screen looking busy.
class LoadingIndicator {
 public:
  explicit LoadingIndicator(engine::GameObject& playButton)
      : loading_(playButton.FindChild("Loading")) {
    if (!loading_) engine::LogWarning("Start: the play button has no child \"Loading\"");
  }
  ~LoadingIndicator() {
    if (shown_ && !finished_ && loading_) loading_->SetActive(false);
  }
  void Show() {
    shown_ = true;
    if (loading_) loading_->SetActive(true);
  }
  // The sequence reached its end: the indicator stays until the scene changes.
  void Finish() { finished_ = true; }

 private:
  engine::ObjectRef loading_;
  bool shown_ = false;
  bool finished_ = false;
};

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

// Sends the level results kept while the server was away. A failure leaves them waiting for
// the next report; it does not keep the player from playing.
void SyncPendingResults(ServerApi& api) {
  try {
    SendPendingStageResults(api);
  } catch (const ServerError& error) {
    engine::LogWarning("Start: queued level results stay queued: ", error.what());
  }
}

// The session is online again: the device keeps a copy of the server's record for a later
// start without the server.
void SignedIn(ServerApi& api) {
  OfflineSession::End();
  OfflineSession::StoreRecord();
  SyncPendingResults(api);
}

// Returning device: counters only, the device keeps its own level progress.
void DownloadRecords(ServerApi& api) {
  GamState::setUserData(api.GetUserInfo(), false);
  api.GetMissionInfo();
  api.GetUserRankList();
  SignedIn(api);
  OpenGameScene();
}

// First sign-in on this device: the server's level progress replaces the local one, and
// setUserData opens the scene "game".
void DownloadRecordsAndRestoreProgress(ServerApi& api) {
  const User::GetUserInfoReply info = api.GetUserInfo();
  api.GetMissionInfo();
  api.GetUserRankList();
  GamState::setUserData(info, true);
  engine::Settings::DeleteKey(kRestorePendingKey);
  engine::Settings::Save();
  SignedIn(api);
}

// The press after this one: `label` on the play button and `notice` saying why.
void Offer(engine::GameObject& playButton, const char* label, const char* notice) {
  if (engine::GameObject* child = playButton.FindChild("Label")) {
    if (auto* text = child->GetComponent<engine::Text>()) text->text = label;
  }
  Notice::Show(notice);
}

// The sign-in the game would make: by the platform id (the stored user id is not sent).
GameServerAuth::LoginRequest PlatformSignIn() {
  GameServerAuth::LoginRequest request;
  request.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  request.set_google_id(AndroidAPI::ID);
  return request;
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

// Returning device: log in by the platform id (the stored user id is not sent).
void LogIn(ServerApi& api, LoadingIndicator& loading, engine::GameObject& playButton,
           bool& newGameOffered) {
  const auto reply =
      api.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", AndroidAPI::ID, "");
  engine::Log("Login success : ", Flag(reply.success()));
  engine::Log("Login user_id : ", reply.user_id());
  if (!reply.success()) {
    newGameOffered = true;
    Offer(playButton, "New game", kUnknownDeviceNotice);
    return;
  }
  // A first sign-in that broke off before the progress was copied finishes that copy now.
  const bool restorePending = engine::Settings::GetInt(kRestorePendingKey, 0) != 0;
  KeepUserId(reply.user_id(), false);
  loading.Show();
  if (restorePending) {
    DownloadRecordsAndRestoreProgress(api);
  } else {
    DownloadRecords(api);
  }
  loading.Finish();
}

// Registers the platform id: on a first sign-in the server's progress then replaces the
// device's (`restoreProgress`); a new game on a device the server forgot keeps the device's.
void Register(ServerApi& api, LoadingIndicator& loading, engine::GameObject& playButton,
              bool restoreProgress) {
  const auto reply = api.Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", AndroidAPI::ID, "");
  engine::Log("Register success : ", Flag(reply.success()));
  engine::Log("Register user_id : ", reply.user_id());
  if (!reply.success()) {
    Offer(playButton, "Retry", kSignInRefusedNotice);
    return;
  }
  KeepUserId(reply.user_id(), restoreProgress);
  loading.Show();
  if (restoreProgress) {
    DownloadRecordsAndRestoreProgress(api);
  } else {
    DownloadRecords(api);
  }
  loading.Finish();
}

}  // namespace

void SignInSequence::Play(engine::GameObject& playButton) {
  const std::string storedUserId = engine::Settings::GetString(kUserIdKey, "");
  if (!AndroidAPI::isLogIn) return;
  PlayClickSound();
  if (ServerApi::Instance == nullptr) {
    engine::LogError("Start: no ServerApi exists; the program creates it at start");
    return;
  }
  ServerApi& api = *ServerApi::Instance;
  api.Init();
  LoadingIndicator loading(playButton);
  try {
    if (storedUserId.empty() || newGameOffered_) {
      newGameOffered_ = false;
      // A new game on a device the server forgot keeps the device's stars.
      Register(api, loading, playButton, storedUserId.empty());
    } else {
      LogIn(api, loading, playButton, newGameOffered_);
    }
  } catch (const ServerError& error) {
    engine::LogWarning("Start: ", error.what());
    if (!storedUserId.empty() && IsUnreachable(error.code()) && PlayOffline(api)) return;
    Offer(playButton, "Retry",
          IsUnreachable(error.code()) ? kCantReachServerNotice : kSignInRefusedNotice);
  }
}

void StartPlayButton::Play() {
  SignInSequence::Play(gameObject());
}

}  // namespace prismdrop
