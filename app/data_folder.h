// Which data folder a run of the client uses (settings, log, device id, the embedded server's
// database), and the folder the system gives the app for it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace prismdrop {

// The folder to hand to the engine: `flag` (--data) when given; empty, leaving the engine's own
// rules, when the environment names a folder (PRISMDROP_DATA_DIR, XDG_DATA_HOME or HOME, as on
// every desktop); else what `systemFolder` gives (empty when it gives none). `systemFolder` is
// asked only in that last case, since asking creates the folder.
std::filesystem::path ChooseDataDir(
    const std::filesystem::path& flag, bool environmentNamesOne,
    const std::function<std::optional<std::filesystem::path>()>& systemFolder);

// The folder the system keeps for this app's own files (SDL_GetPrefPath: on Android the app's
// internal storage); nullopt when it has none.
std::optional<std::filesystem::path> SystemDataFolder();

}  // namespace prismdrop
