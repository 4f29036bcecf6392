// The data folder's choice and the system's folder for the app.
#include "app/data_folder.h"

#include <SDL.h>

namespace prismdrop {

namespace fs = std::filesystem;

fs::path ChooseDataDir(const fs::path& flag, bool environmentNamesOne,
                       const std::function<std::optional<fs::path>()>& systemFolder) {
  if (!flag.empty()) return flag;
  if (environmentNamesOne) return {};
  return systemFolder().value_or(fs::path());
}

std::optional<fs::path> SystemDataFolder() {
  // The organisation part is left empty: the folder is named after the game alone, as on the
  // desktop; Android ignores both names and gives the package's own folder.
  char* folder = SDL_GetPrefPath("", "prismdrop");
  if (folder == nullptr) return std::nullopt;
  fs::path path(folder);
  SDL_free(folder);
  return path;
}

}  // namespace prismdrop
