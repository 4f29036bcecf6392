// AndroidAPI: starts the platform sign-in when its object is created and keeps the outcome in
// process-wide fields that the start screen's play button reads.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "session/play_games_platform.h"

namespace prismdrop {

class AndroidAPI : public engine::Component {
 public:
  static bool isLogIn;    // true once the platform sign-in has succeeded
  static std::string ID;  // the platform player id after success; a secret, never logged

  // The platform's answer: Success keeps the id; anything else clears isLogIn.
  static void ProcessAuthentication(SignInStatus status);

  // Back to the start-up values (tests).
  static void Reset();

 protected:
  void Awake() override;
};

}  // namespace prismdrop
