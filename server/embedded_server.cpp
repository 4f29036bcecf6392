// Starting the in-process server on loopback with the player's SQLite file: the folder checked
// for writing, the file checked without changing it, a damaged file moved aside, and a database
// in memory when the folder cannot hold one.
#include "server/embedded_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "server/game_server.h"
#include "server/shipped_levels.h"
#include "server/storage/sqlite_file_check.h"

namespace prismdrop::server {
namespace {

namespace fs = std::filesystem;

using FolderProblem = EmbeddedServer::FolderProblem;

// The companions SQLite keeps beside a database file in WAL mode.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

FolderProblem ProblemOf(int error) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return FolderProblem::kReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file size limit: no room for the file either
      return FolderProblem::kFull;
    default:
      return FolderProblem::kUnusable;
  }
}

// Whether a file can be written in `dir`: creates the folder when missing, then writes, syncs
// and removes a small file. kNone, or the problem with `why` set.
FolderProblem ProbeFolder(const std::string& dir, std::string& why) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir, error)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    why = "the data folder " + dir + " cannot be made: " + error.message();
    return ProblemOf(error.value());
  }
  const std::string probe = dir + "/.prismdrop-write-check-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int failure = errno;
    why = "the data folder " + dir + " takes no new file: " + std::strerror(failure);
    return ProblemOf(failure);
  }
  // One database page: a folder without room for it cannot hold the file.
  const std::vector<char> page(4096, '\0');
  const bool written = ::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size()) &&
                       ::fsync(fd) == 0;
  const int failure = written ? 0 : (errno != 0 ? errno : ENOSPC);
  ::close(fd);
  ::unlink(probe.c_str());
  if (written) return FolderProblem::kNone;
  why = "the data folder " + dir + " cannot be written: " + std::strerror(failure);
  return ProblemOf(failure);
}

// "<path>.damaged-20261225T103000Z", with "-2", "-3" ... when that name is taken.
std::string AsideName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  std::error_code error;
  for (int n = 2; fs::exists(fs::symlink_status(name, error)); ++n) {
    name = base + "-" + std::to_string(n);
  }
  return name;
}

std::unique_ptr<RunningServer> StartOn(const std::string& storage, const LevelTexts& levels,
                                       int port) {
  ServerConfig config;
  config.listen = "127.0.0.1:" + std::to_string(port);
  config.storage = storage;
  config.time_zone = "local";  // the player's own calendar day
  config.level_texts = levels;
  return RunningServer::Start(config);
}

}  // namespace

EmbeddedServer::EmbeddedServer(const std::string& data_dir, LevelTexts levels, LogLevel log_level,
                               int port)
    : data_dir_(data_dir.empty() ? std::string(".") : data_dir),
      port_(port),
      database_path_(data_dir_ + "/prismdrop-server.sqlite"),
      levels_(std::move(levels)) {
  ServerLog::SetLevel(log_level);
  // Read first: level files the server cannot use must stop it here, never be taken for a
  // damaged database file below.
  ReadShippedLevels(levels_, "the game's data");
  PrepareRecord();
  if (report_.record != Record::kInMemory) server_ = StartOnFile();
  if (!server_) server_ = StartOn("sqlite::memory:", levels_, port_);
}

std::unique_ptr<RunningServer> EmbeddedServer::StartOnFile() {
  for (;;) {
    try {
      return StartOn("sqlite:" + database_path_, levels_, port_);
    } catch (const std::runtime_error& error) {
      // A file the check found usable that the server still cannot use (a read-only file, a
      // lock held elsewhere ...) is moved aside like a damaged one, once; a new file that fails
      // leaves the folder unused.
      if (report_.record != Record::kOpened) {
        UseMemory(FolderProblem::kUnusable, error.what());
        return nullptr;
      }
      if (!MoveAside(error.what())) return nullptr;
    }
  }
}

EmbeddedServer::~EmbeddedServer() = default;

void EmbeddedServer::PrepareRecord() {
  std::string why;
  const FolderProblem folder = ProbeFolder(data_dir_, why);
  if (folder != FolderProblem::kNone) {
    UseMemory(folder, why);
    return;
  }
  std::error_code error;
  if (!fs::exists(fs::symlink_status(database_path_, error))) {
    report_.record = Record::kCreated;
    return;
  }
  if (const auto log = SqliteWalDamage(database_path_)) {
    // SQLite would ignore a log without a log's header and drop it at the next checkpoint; it is
    // kept aside instead, and the record in the file itself stays in use.
    const std::string aside = AsideName(database_path_);
    if (!MoveCompanionsAside(aside, "the file " + *log)) return;
    report_.reason = "the file " + *log;
    report_.kept_as = aside + "-wal";
  }
  if (const auto damage = SqliteFileDamage(database_path_)) MoveAside("the file " + *damage);
}

bool EmbeddedServer::MoveAside(const std::string& why) {
  const std::string aside = AsideName(database_path_);
  std::error_code error;
  fs::rename(database_path_, aside, error);
  if (error) {
    // The folder takes files (it was checked), but not this change: the file is held in place.
    UseMemory(FolderProblem::kUnusable, why + "; it cannot be moved aside: " + error.message());
    return false;
  }
  if (!MoveCompanionsAside(aside, why)) {
    std::error_code ignored;
    fs::rename(aside, database_path_, ignored);  // the file goes back to its companions
    return false;
  }
  report_.record = Record::kReset;
  report_.reason = why;
  report_.kept_as = aside;
  return true;
}

// A log left beside a new file would be applied to it, so a companion that cannot move leaves
// the folder unused.
bool EmbeddedServer::MoveCompanionsAside(const std::string& aside, const std::string& why) {
  std::error_code error;
  for (const char* companion : kCompanions) {
    const std::string from = database_path_ + companion;
    if (!fs::exists(fs::symlink_status(from, error))) continue;
    fs::rename(from, aside + companion, error);
    if (error) {
      UseMemory(FolderProblem::kUnusable,
                why + "; its " + companion + " file cannot be moved aside: " + error.message());
      return false;
    }
  }
  return true;
}

void EmbeddedServer::UseMemory(FolderProblem problem, const std::string& why) {
  report_.record = Record::kInMemory;
  report_.folder = problem;
  report_.reason = why;
  report_.kept_as.clear();
}

int EmbeddedServer::port() const {
  return server_->port();
}

std::string EmbeddedServer::endpoint() const {
  return "127.0.0.1:" + std::to_string(port());
}

}  // namespace prismdrop::server
