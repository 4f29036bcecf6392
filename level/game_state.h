// The level engine's game status values.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace prismdrop {

enum class GameState : std::int32_t {
  Map = 0,
  PrepareGame = 1,
  Playing = 2,
  Highscore = 3,
  GameOver = 4,
  Pause = 5,
  PreWinAnimations = 6,
  Win = 7,
  WaitForPopup = 8,
  WaitAfterClose = 9,
  BlockedGame = 10,
  Tutorial = 11,
  PreTutorial = 12,
  WaitForPotion = 13,
  PreFailed = 14,
  RegenLevel = 15,
};

// The status as its enumerator is written ("PreWinAnimations"), for logs and tool output;
// "unknown" for a value outside the enumeration.
constexpr std::string_view GameStateName(GameState state) {
  constexpr std::string_view kNames[] = {
      "Map",          "PrepareGame",    "Playing",          "Highscore",
      "GameOver",     "Pause",          "PreWinAnimations", "Win",
      "WaitForPopup", "WaitAfterClose", "BlockedGame",      "Tutorial",
      "PreTutorial",  "WaitForPotion",  "PreFailed",        "RegenLevel"};
  const auto index = static_cast<std::size_t>(state);
  return index < std::size(kNames) ? kNames[index] : "unknown";
}

}  // namespace prismdrop
