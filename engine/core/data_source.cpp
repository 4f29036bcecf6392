// The two data backends: a folder read with the standard library, an archive read with PhysicsFS.
#include "engine/core/data_source.h"

#include <physfs.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

// ---- folder ----------------------------------------------------------------------------------

// True when `file` (after following symlinks) lies inside `root`.
bool InsideRoot(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  const fs::path realFile = fs::weakly_canonical(file, ec);
  if (ec) return false;
  auto r = realRoot.begin();
  auto f = realFile.begin();
  for (; r != realRoot.end(); ++r, ++f) {
    if (r->empty()) continue;  // trailing separator
    if (f == realFile.end() || *r != *f) return false;
  }
  return true;
}

class FolderSource : public DataSource {
 public:
  explicit FolderSource(fs::path root) : root_(std::move(root)) {}

  Entry Find(std::string_view name) const override {
    const fs::path file = root_ / std::string(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Entry::Absent;
    return InsideRoot(root_, file) ? Entry::File : Entry::Refused;
  }

  std::optional<std::string> Read(std::string_view name) const override {
    std::ifstream in(root_ / std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
  }

  std::vector<std::string> List(std::string_view folder) const override {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ / std::string(folder), ec)) {
      const std::string name = entry.path().filename().string();
      if (Find(folder.empty() ? name : std::string(folder) + "/" + name) == Entry::File)
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path root_;
};

// ---- archive ---------------------------------------------------------------------------------

std::string PhysfsError() {
  return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// PhysicsFS keeps one search path for the process: each open archive is mounted at a mount point
// of its own, so several archives (tests, a tool and the game) never see each other's files.
class ArchiveSource : public DataSource {
 public:
  static std::unique_ptr<ArchiveSource> Open(const fs::path& archive, std::string* error) {
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) {
      *error = "cannot start PhysicsFS: " + PhysfsError();
      return nullptr;
    }
    PHYSFS_permitSymbolicLinks(0);  // a link in an archive is refused like one out of a folder
    static int mounts = 0;
    const std::string mountPoint = "data" + std::to_string(++mounts);
    if (!PHYSFS_mount(archive.c_str(), mountPoint.c_str(), 1)) {
      *error = "cannot open the archive " + archive.string() + ": " + PhysfsError();
      return nullptr;
    }
    return std::unique_ptr<ArchiveSource>(new ArchiveSource(archive, mountPoint));
  }

  ~ArchiveSource() override { PHYSFS_unmount(archive_.c_str()); }

  Entry Find(std::string_view name) const override {
    PHYSFS_Stat stat;
    if (PHYSFS_stat(Inside(name).c_str(), &stat)) {
      if (stat.filetype == PHYSFS_FILETYPE_SYMLINK) return Entry::Refused;
      return stat.filetype == PHYSFS_FILETYPE_REGULAR ? Entry::File : Entry::Absent;
    }
    if (IsLink()) return Entry::Refused;
    // Below a link to a folder outside the archive nothing is found: the link refuses it.
    for (size_t slash = name.find('/'); slash != std::string_view::npos;
         slash = name.find('/', slash + 1)) {
      if (!PHYSFS_stat(Inside(name.substr(0, slash)).c_str(), &stat) && IsLink()) {
        return Entry::Refused;
      }
    }
    return Entry::Absent;
  }

  std::optional<std::string> Read(std::string_view name) const override {
    PHYSFS_File* file = PHYSFS_openRead(Inside(name).c_str());
    if (file == nullptr) return std::nullopt;
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    std::optional<std::string> bytes;
    if (length >= 0) {
      bytes.emplace(static_cast<size_t>(length), '\0');
      if (PHYSFS_readBytes(file, bytes->data(), length) != length) bytes.reset();
    }
    PHYSFS_close(file);
    return bytes;
  }

  std::vector<std::string> List(std::string_view folder) const override {
    std::vector<std::string> names;
    const std::string prefix = folder.empty() ? "" : std::string(folder) + "/";
    char** list = PHYSFS_enumerateFiles(Inside(folder).c_str());
    if (list == nullptr) return names;
    for (char** entry = list; *entry != nullptr; ++entry) {
      if (Find(prefix + *entry) == Entry::File) names.emplace_back(*entry);
    }
    PHYSFS_freeList(list);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  ArchiveSource(fs::path archive, std::string mountPoint)
      : archive_(std::move(archive)), mountPoint_(std::move(mountPoint)) {}

  // Whether the last failed look-up met a link: PhysicsFS forbids links inside the archive and
  // reports one that points out of it (there is nothing there to resolve it to) as corrupt.
  static bool IsLink() {
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    return code == PHYSFS_ERR_SYMLINK_FORBIDDEN || code == PHYSFS_ERR_CORRUPT;
  }

  std::string Inside(std::string_view name) const {
    return name.empty() ? mountPoint_ : mountPoint_ + "/" + std::string(name);
  }

  fs::path archive_;
  std::string mountPoint_;
};

}  // namespace

bool IsArchiveLocation(const fs::path& location) {
  std::error_code ec;
  return fs::is_regular_file(location, ec);
}

std::unique_ptr<DataSource> DataSource::Open(const fs::path& location, std::string* error) {
  if (IsArchiveLocation(location)) return ArchiveSource::Open(location, error);
  return std::make_unique<FolderSource>(location);
}

}  // namespace engine
