// The platform sign-in at start: request on creation, outcome into the process-wide fields.
#include "session/android_api.h"

#include "engine/core/log.h"

namespace prismdrop {

bool AndroidAPI::isLogIn = false;
std::string AndroidAPI::ID;

void AndroidAPI::Awake() {
  PlayGamesPlatform::Instance().Authenticate(&ProcessAuthentication);
}

void AndroidAPI::ProcessAuthentication(SignInStatus status) {
  if (status == SignInStatus::Success) {
    isLogIn = true;
    ID = PlayGamesPlatform::Instance().GetUserId();
    engine::Log("ANDROID LOGIN !!!");
  } else {
    isLogIn = false;
    engine::Log("ANDROID LOGIN FAILED !!!");
  }
}

void AndroidAPI::Reset() {
  isLogIn = false;
  ID.clear();
}

}  // namespace prismdrop
