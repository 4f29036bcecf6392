// The device's platform player id: a random 128-bit value in lower-case hex, created on the
// first sign-in and kept in a file of the data folder. The game server identifies the player by
// it, so it is a secret: it is never logged and its file is readable by the owner only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace prismdrop {

struct PlayerIdResult {
  std::optional<std::string> id;  // 32 hex digits when found or created
  std::string error;              // why there is none; never contains the id
};

// Name of the id file inside the data folder.
inline constexpr const char* kPlayerIdFileName = "player_id";

// Reads the id from `dataDir`, or creates and stores a new one when the file does not exist.
// A file that exists but does not hold an id is left untouched and reported as an error, so a
// damaged file never silently turns the player into a new one.
PlayerIdResult LoadOrCreatePlayerId(const std::filesystem::path& dataDir);

// True for exactly 32 lower-case hex digits.
bool IsPlayerId(const std::string& text);

}  // namespace prismdrop
