// GUIEvents: the handlers behind the main buttons of the map and the level screen (settings,
// missions, achievements, leaderboard, pause) and the start screen's play button. The menu
// buttons open panels that already exist, hidden, under "CanvasGlobal", fill them from the
// session and mission records and put the session in the menu state; they open only from the
// idle state. No handler here calls the server except Play.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace prismdrop {

class GUIEvents : public engine::Component {
 public:
  void SettingsMenu();
  void MissionMenu();
  void AchievementMenu();
  void LeaderboardMenu();
  void Play();
  void Pause();

 protected:
  // Hides a "FaceBook", "Share" or "FaceBookLogout" button while the level engine has social
  // features off.
  void Update() override;

 private:
  // From the idle state: the menu state and the click sound, true. Otherwise nothing, false.
  static bool OpenMenuState();
};

// The leaderboard's way of showing a player: the first six characters of the name (whole
// characters of its UTF-8 text) followed by "*****".
std::string MaskedPlayerName(std::string_view name);

}  // namespace prismdrop
