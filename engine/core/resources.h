// Loading by resource path ("Levels/12", "Prefabs/Effects/ItemExpl") from the asset folder.
// A path that would leave the asset folder (absolute, "..", a symlink pointing outside) is
// refused with a log line; loads that fail return an empty result and log why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
 public:
  // The asset folder: the value set here (the --assets flag), else PRISMDROP_ASSETS, else the
  // build's assets/ folder. An empty path goes back to those rules.
  static void SetRoot(const std::filesystem::path& root);
  static std::filesystem::path Root();

  // The file for `resourcePath`: the path as given, or with the first of `extensions` that
  // exists (".txt", ".json"...). nullopt when absent or refused.
  static std::optional<std::filesystem::path> Resolve(
      std::string_view resourcePath, std::initializer_list<std::string_view> extensions = {});
  // Whether `resourcePath` is a plain relative path that stays inside the asset folder (checked
  // without touching the disk: no "..", no absolute path, no empty or "." parts, no backslash).
  static bool IsSafePath(std::string_view resourcePath);

  // Text of a resource (tries "", ".txt", ".json").
  static std::optional<std::string> LoadText(std::string_view resourcePath);
  // Parsed JSON of a resource (tries ".json", ""); parse errors are logged with the file name.
  static std::optional<nlohmann::json> LoadJson(std::string_view resourcePath);
  // Like LoadJson but keeps parsed files in memory (prefabs and animation data are read often).
  static const nlohmann::json* LoadJsonCached(std::string_view resourcePath);
  static void ClearCache();
  // Changes whenever the cache is cleared (and the root set), so caches of things built from
  // cached files know when to rebuild.
  static uint64_t CacheGeneration();
};

}  // namespace engine
