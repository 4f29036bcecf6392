// The installed layout: programs in <prefix>/bin, the game data in <prefix>/share/prismdrop.
#include "app/install_layout.h"

#include <system_error>

namespace prismdrop {

std::optional<std::filesystem::path> InstalledAssetsDir(const std::filesystem::path& programDir,
                                                        const std::filesystem::path& buildBinDir) {
  std::error_code error;  // a folder that does not exist is simply not the same folder
  if (std::filesystem::equivalent(programDir, buildBinDir, error)) return std::nullopt;
  return (programDir / ".." / "share" / "prismdrop").lexically_normal();
}

}  // namespace prismdrop
