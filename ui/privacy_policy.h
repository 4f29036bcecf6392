// The privacy-policy button: opens the game's privacy-policy page in the system browser. The
// page address is a setting of the button ("url"); only http and https addresses are opened.
#pragma once

#include <string>

#include "engine/core/component.h"

class PrivacyPolicy : public engine::Component {
 public:
  std::string url;  // e.g. "https://..."; set on the button in scene data

  void PolicyButton();
};
