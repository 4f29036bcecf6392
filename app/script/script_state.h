// The state of the game as a player script reads it: one JSON object built from the live game
// (the scene, the level flow, the session, the wallet, the stored stars, the open popups, the
// notice shown to the player). `print` writes it, `expect` and `until` read values from it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace prismdrop::script {

// What the script runner adds from outside the game.
struct StateExtras {
  bool serverUp = true;  // the embedded server runs (always true with another one)
  // The player's record as the server held it at the last `record` (null when it could not be
  // read); absent before the first.
  std::optional<nlohmann::ordered_json> record;
  bool withButtons = true;  // list the pressable buttons (costs a UI layout)
};

nlohmann::ordered_json GameStateJson(const StateExtras& extras);

}  // namespace prismdrop::script
