// Resource paths: the asset root, the path safety check and the loaders.
#include "engine/core/resources.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/log.h"

#ifndef PRISMDROP_ASSETS_DIR
#define PRISMDROP_ASSETS_DIR "assets"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& ExplicitRoot() {
  static std::optional<fs::path> root;
  return root;
}

std::map<std::string, nlohmann::json, std::less<>>& Cache() {
  static std::map<std::string, nlohmann::json, std::less<>> cache;
  return cache;
}

std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

// True when `file` (after following symlinks) lies inside `root`.
bool InsideRoot(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  fs::path realFile = fs::weakly_canonical(file, ec);
  if (ec) return false;
  auto r = realRoot.begin();
  auto f = realFile.begin();
  for (; r != realRoot.end(); ++r, ++f) {
    if (r->empty()) continue;  // trailing separator
    if (f == realFile.end() || *r != *f) return false;
  }
  return true;
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
  if (root.empty()) {
    ExplicitRoot().reset();
  } else {
    ExplicitRoot() = root;
  }
  ClearCache();
}

fs::path Resources::Root() {
  if (ExplicitRoot()) return *ExplicitRoot();
  if (const char* env = std::getenv("PRISMDROP_ASSETS"); env && *env) return fs::path(env);
  return fs::path(PRISMDROP_ASSETS_DIR);
}

bool Resources::IsSafePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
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

std::optional<fs::path> Resources::Resolve(std::string_view resourcePath,
                                           std::initializer_list<std::string_view> extensions) {
  if (!IsSafePath(resourcePath)) {
    LogError("Resources: refused path \"", resourcePath, "\" (must stay inside the asset folder)");
    return std::nullopt;
  }
  fs::path root = Root();
  auto tryFile = [&](const std::string& rel) -> std::optional<fs::path> {
    fs::path file = root / rel;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    if (!InsideRoot(root, file)) {
      LogError("Resources: refused path \"", rel, "\" (it leads outside the asset folder)");
      return fs::path();  // found but refused
    }
    return file;
  };
  std::string base(resourcePath);
  std::optional<fs::path> found;
  if (extensions.size() == 0) {
    found = tryFile(base);
  } else {
    for (std::string_view ext : extensions) {
      found = tryFile(base + std::string(ext));
      if (found) break;
    }
  }
  if (!found || found->empty()) return std::nullopt;
  return found;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
  auto file = Resolve(resourcePath, {"", ".txt", ".json"});
  if (!file) {
    if (IsSafePath(resourcePath)) LogWarning("Resources: no text resource \"", resourcePath, "\"");
    return std::nullopt;
  }
  auto text = ReadFile(*file);
  if (!text) LogError("Resources: cannot read ", file->string());
  return text;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view resourcePath) {
  auto file = Resolve(resourcePath, {".json", ""});
  if (!file) {
    if (IsSafePath(resourcePath)) LogWarning("Resources: no data resource \"", resourcePath, "\"");
    return std::nullopt;
  }
  auto text = ReadFile(*file);
  if (!text) {
    LogError("Resources: cannot read ", file->string());
    return std::nullopt;
  }
  nlohmann::json data = nlohmann::json::parse(*text, nullptr, false, true);
  if (data.is_discarded()) {
    // Parse again with exceptions only to name the position of the error.
    try {
      nlohmann::json again = nlohmann::json::parse(*text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
      LogError("Resources: ", file->string(), ": ", e.what());
      return std::nullopt;
    }
    LogError("Resources: ", file->string(), ": not valid JSON");
    return std::nullopt;
  }
  return data;
}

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
  ++Generation();
}

uint64_t Resources::CacheGeneration() {
  return Generation();
}

}  // namespace engine
