// PlayerNotice: one short line of text shown to the player over everything else for a few
// seconds, for what the game refuses to do and why ("Level 41 cannot be played ..."). One notice
// at a time: a new one replaces the one shown. Its text can be read back while it is shown, so
// tests and the scripted client see what the player sees.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class PlayerNotice : public engine::Component {
 public:
  // How long a notice stays, in seconds of unscaled time (it also counts down while paused).
  static constexpr float kShowSeconds = 3.0f;

  // Shows `text` (creating the notice's object in the open scene when there is none yet).
  static void Show(const std::string& text, float seconds = kShowSeconds);
  // The text shown now; empty when no notice is shown.
  static std::string CurrentText();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  static PlayerNotice* Create();
  static inline engine::Handle<PlayerNotice> live_;
  std::string text_;
  float secondsLeft_ = 0.0f;
};
