// The sign-in sequence of the start screen.
#include "session/sign_in_sequence.h"

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "net/server_api.h"
#include "session/android_api.h"
#include "session/click_sound.h"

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

// Returning device: counters only, the device keeps its own level progress.
void DownloadRecords(ServerApi& api) {
  GamState::setUserData(api.GetUserInfo(), false);
  api.GetMissionInfo();
  api.GetUserRankList();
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
}

// Returning device: log in by the platform id (the stored user id is not sent).
void LogIn(ServerApi& api, LoadingIndicator& loading) {
  const auto reply =
      api.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", AndroidAPI::ID, "");
  engine::Log("Login success : ", Flag(reply.success()));
  engine::Log("Login user_id : ", reply.user_id());
  if (!reply.success()) return;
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

// First sign-in on this device: register the platform id.
void Register(ServerApi& api, LoadingIndicator& loading) {
  const auto reply = api.Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", AndroidAPI::ID, "");
  engine::Log("Register success : ", Flag(reply.success()));
  engine::Log("Register user_id : ", reply.user_id());
  if (!reply.success()) return;
  KeepUserId(reply.user_id(), true);
  loading.Show();
  DownloadRecordsAndRestoreProgress(api);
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
  if (storedUserId.empty()) {
    Register(api, loading);
  } else {
    LogIn(api, loading);
  }
}

void StartPlayButton::Play() {
  SignInSequence::Play(gameObject());
}
