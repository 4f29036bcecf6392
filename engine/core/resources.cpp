// Resource paths: the asset root, the path safety check and the loaders.
#include "engine/core/resources.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/core/data_source.h"
#include "engine/core/log.h"

#ifndef PRISMDROP_ASSETS_DIR
// Turns resource paths into file bytes, text or parsed JSON, read from an asset root that may be a
// folder or an archive. A load passes the path check, then Resolve, which tries the extensions in
// turn, and then ReadResolved, which reads from the source that Data() opens on demand. The chosen
// root, the open source, the JSON cache and its generation counter are process-wide, and SetRoot
// resets the source and the cache together so that neither outlives a change of root.
#define PRISMDROP_ASSETS_DIR "assets"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& ExplicitRoot() {
  static std::optional<fs::path> root;
  return root;
}

// The transparent comparator allows lookups by string_view without building a string. Map nodes do
// not move when entries are added, which keeps the pointers from LoadJsonCached valid as the cache
// grows.
std::map<std::string, nlohmann::json, std::less<>>& Cache() {
  static std::map<std::string, nlohmann::json, std::less<>> cache;
  return cache;
}

// The open data and the location it was opened from; reopened when Root() names another place.
struct OpenData {
  fs::path location;
  std::unique_ptr<DataSource> source;  // null: the archive could not be opened
  std::string error;
};

OpenData& Current() {
  static OpenData data;
  return data;
}

// Returns the source for the current root, opening it if needed, or null if that fails. Root() is
// evaluated on every call, so a changed environment variable is noticed on the next read.
const DataSource* Data() {
  OpenData& data = Current();
  const fs::path root = Resources::Root();
  if (data.source && data.location == root) return data.source.get();
  // A failed open is remembered for its location, so the error is logged once and not again on
  // each read.
  if (!data.source && !data.error.empty() && data.location == root) return nullptr;
  data.source.reset();  // unmount the old archive before a new one is mounted
  data.error.clear();
  // Set before the attempt, so that a failure is also tied to this root.
  data.location = root;
  data.source = DataSource::Open(root, &data.error);
  if (!data.source) LogError("Resources: ", data.error);
  return data.source.get();
}

// The bytes of a file Resolve found; logs when it cannot be read.
std::optional<std::string> ReadResolved(const std::string& name) {
  const DataSource* data = Data();
  std::optional<std::string> bytes = data ? data->Read(name) : std::nullopt;
  if (!bytes) LogError("Resources: cannot read ", Resources::Describe(name));
  return bytes;
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
  if (root.empty()) {
    // An empty path withdraws the explicit choice, and Root() falls back to the environment or the
    // built-in default.
    ExplicitRoot().reset();
  } else {
    ExplicitRoot() = root;
  }
  Current() = OpenData{};  // opened afresh on the next read: the place may now hold other data
  ClearCache();
}

// An explicit root wins over the environment variable, which wins over the compiled-in default. A
// variable that is set but empty counts as unset.
fs::path Resources::Root() {
  if (ExplicitRoot()) return *ExplicitRoot();
  if (const char* env = std::getenv("PRISMDROP_ASSETS"); env && *env) return fs::path(env);
  return fs::path(PRISMDROP_ASSETS_DIR);
}

// Opens the source ahead of the first read so that a bad root shows up early. `error` must point
// to a string; it is written only on failure.
bool Resources::Open(std::string* error) {
  std::error_code ec;
  // The overload with an error code reports a file system failure as false and does not throw.
  if (!fs::exists(Root(), ec)) {
    *error = "no asset folder or archive at " + Root().string();
    return false;
  }
  if (Data() != nullptr) return true;
  *error = Current().error;
  return false;
}

bool Resources::IsSafePath(std::string_view p) {
  // Backslashes are refused because some platforms treat them as separators, and a NUL because it
  // would cut the name short in system calls.
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // The `<=` gives a trailing slash its own empty last part: for "a/" `start` reaches 2, the size,
  // and the empty part is refused.
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    std::string_view part =
        p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Returns the first name that exists, extension included, relative to the root. A plain miss is
// not logged here, so callers decide whether it deserves a warning.
std::optional<std::string> Resources::Resolve(std::string_view resourcePath,
                                              std::initializer_list<std::string_view> extensions) {
  if (!IsSafePath(resourcePath)) {
    LogError("Resources: refused path \"", resourcePath, "\" (must stay inside the asset folder)");
    return std::nullopt;
  }
  const DataSource* data = Data();
  if (data == nullptr) return std::nullopt;
  const std::string base(resourcePath);
  // Stands in for an empty list, so the path is tried once without an extension. Being a named
  // variable, it keeps its elements alive during the loop.
  const std::initializer_list<std::string_view> asGiven = {""};
  for (std::string_view ext : extensions.size() == 0 ? asGiven : extensions) {
    std::string name = base + std::string(ext);
    switch (data->Find(name)) {
      case DataSource::Entry::File:
        return name;
      case DataSource::Entry::Refused:
        LogError("Resources: refused path \"", name, "\" (it leads outside the asset folder)");
        // Ends the search: a refused name is not passed over in favour of a later extension.
        return std::nullopt;
      case DataSource::Entry::Absent:
        break;
    }
  }
  return std::nullopt;
}

std::optional<Resources::File> Resources::LoadFile(
    std::string_view resourcePath, std::initializer_list<std::string_view> extensions) {
  std::optional<std::string> name = Resolve(resourcePath, extensions);
  if (!name) return std::nullopt;
  std::optional<std::string> bytes = ReadResolved(*name);
  if (!bytes) return std::nullopt;
  return File{std::move(*name), std::move(*bytes)};
}

std::vector<std::string> Resources::List(std::string_view folder) {
  // An empty folder name skips the check, which would refuse it, and goes on to the data source.
  if (!folder.empty() && !IsSafePath(folder)) return {};
  const DataSource* data = Data();
  return data ? data->List(folder) : std::vector<std::string>{};
}

std::string Resources::Describe(std::string_view name) {
  return (Root() / std::string(name)).string();
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
  const std::optional<std::string> name = Resolve(resourcePath, {"", ".txt", ".json"});
  if (!name) {
    // Resolve has already logged an unsafe path, so the warning is kept for paths that passed the
    // check.
    if (IsSafePath(resourcePath)) LogWarning("Resources: no text resource \"", resourcePath, "\"");
    return std::nullopt;
  }
  return ReadResolved(*name);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view resourcePath) {
  // The ".json" name is tried first, so "a" finds "a.json" even if a file named "a" exists;
  // LoadText has the opposite preference.
  const std::optional<std::string> name = Resolve(resourcePath, {".json", ""});
  if (!name) {
    if (IsSafePath(resourcePath)) LogWarning("Resources: no data resource \"", resourcePath, "\"");
    return std::nullopt;
  }
  const std::optional<std::string> text = ReadResolved(*name);
  if (!text) return std::nullopt;
  const std::string where = Describe(*name);
  // The flags turn exceptions off and let comments in the data pass; a syntax error comes back as
  // a discarded value.
  nlohmann::json data = nlohmann::json::parse(*text, nullptr, false, true);
  if (data.is_discarded()) {
    // Parse again with exceptions only to name the position of the error.
    try {
      nlohmann::json again = nlohmann::json::parse(*text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
      LogError("Resources: ", where, ": ", e.what());
      return std::nullopt;
    }
    LogError("Resources: ", where, ": not valid JSON");
    return std::nullopt;
  }
  return data;
}

// The pointer stays valid until ClearCache or SetRoot. Failures are not cached, so a missing
// resource is searched for, and warned about, on each call.
const nlohmann::json* Resources::LoadJsonCached(std::string_view resourcePath) {
  auto& cache = Cache();
  if (auto it = cache.find(resourcePath); it != cache.end()) return &it->second;
  auto data = LoadJson(resourcePath);
  if (!data) return nullptr;
  return &cache.emplace(std::string(resourcePath), std::move(*data)).first->second;
}

namespace {
uint64_t& Generation() {
  static uint64_t generation = 1;
  return generation;
}
}  // namespace

void Resources::ClearCache() {
  Cache().clear();
  // Tells holders of cached pointers that these are gone: they can compare a saved number with
  // CacheGeneration() and load again when it differs.
  ++Generation();
}

uint64_t Resources::CacheGeneration() {
  return Generation();
}

}  // namespace engine
