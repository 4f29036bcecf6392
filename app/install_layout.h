// Where an installed copy of the game finds its data: beside its program, never in the source
// tree it was built from.
#pragma once

#include <filesystem>
#include <optional>

namespace prismdrop {

// The game data of the program in `programDir` when neither --assets nor PRISMDROP_ASSETS names
// a folder. The build tree's own program (`programDir` is `buildBinDir`) keeps the build-time
// assets folder and gets nullopt; any other copy is an installed one and reads
// <programDir>/../share/prismdrop, the layout of `cmake --install` and of the packages.
std::optional<std::filesystem::path> InstalledAssetsDir(const std::filesystem::path& programDir,
                                                        const std::filesystem::path& buildBinDir);

}  // namespace prismdrop
