// The accept4() wrapper behind the connection cap, and the open-file limit. Accepted sockets are
// remembered with their inode; when the count reaches the cap, entries whose descriptor was
// closed (or now names another file) are dropped before a new connection is refused.
#include "server/connection_limit.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <unordered_map>

namespace prismdrop::server {
namespace {

// Descriptors kept free for the store, log files and the metrics page.
constexpr std::uint64_t kReservedFiles = 256;
// Dropping closed entries costs one fstat per tracked socket, so a flood at the cap does it at
// most this often.
constexpr auto kPrunePeriod = std::chrono::milliseconds(100);

class ConnectionTable {
 public:
  void SetCap(int cap) {
    std::lock_guard lock(mutex_);
    cap_ = cap;
  }
  bool Capped() const { return cap_relaxed() > 0; }

  // Counts `fd` as a connection; false (not counted) when the cap is reached.
  bool Admit(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return true;
    std::lock_guard lock(mutex_);
    if (cap_ <= 0) return true;
    if (static_cast<int>(open_.size()) >= cap_ && !open_.contains(fd)) {
      Prune();
      if (static_cast<int>(open_.size()) >= cap_) {
        refused_.fetch_add(1, std::memory_order_relaxed);
        return false;
      }
    }
    open_[fd] = info.st_ino;
    return true;
  }

  std::uint64_t refused() const { return refused_.load(std::memory_order_relaxed); }

 private:
  int cap_relaxed() const {
    std::lock_guard lock(mutex_);
    return cap_;
  }

  void Prune() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_prune_ < kPrunePeriod) return;
    last_prune_ = now;
    for (auto it = open_.begin(); it != open_.end();) {
      struct stat info {};
      const bool same =
          ::fstat(it->first, &info) == 0 && info.st_ino == it->second && S_ISSOCK(info.st_mode);
      it = same ? std::next(it) : open_.erase(it);
    }
  }

  mutable std::mutex mutex_;
  int cap_ = 0;
  std::unordered_map<int, ino_t> open_;  // descriptor -> inode of the accepted socket
  std::chrono::steady_clock::time_point last_prune_{};
  std::atomic<std::uint64_t> refused_{0};
};

ConnectionTable& Table() {
  static ConnectionTable table;
  return table;
}

using Accept4 = int (*)(int, sockaddr*, socklen_t*, int);

Accept4 RealAccept4() {
  static const auto real = reinterpret_cast<Accept4>(::dlsym(RTLD_NEXT, "accept4"));
  return real;
}

}  // namespace

FileLimit RaiseOpenFileLimit() {
  static const FileLimit limit = [] {
    FileLimit found;
    rlimit current{};
    if (::getrlimit(RLIMIT_NOFILE, &current) != 0) return found;
    found.before = current.rlim_cur;
    found.now = current.rlim_cur;
    if (current.rlim_cur < current.rlim_max) {
      rlimit raised = current;
      raised.rlim_cur = current.rlim_max;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) found.now = raised.rlim_cur;
    }
    return found;
  }();
  return limit;
}

int SetConnectionCap(int max, std::uint64_t open_file_limit) {
  int cap = max;
  if (cap > 0 && open_file_limit > kReservedFiles * 2 &&
      static_cast<std::uint64_t>(cap) > open_file_limit - kReservedFiles) {
    cap = static_cast<int>(open_file_limit - kReservedFiles);
  }
  Table().SetCap(cap);
  return cap;
}

std::uint64_t RefusedConnections() {
  return Table().refused();
}

}  // namespace prismdrop::server

// Takes the place of the C library's accept4() for the whole process (gRPC calls it through the
// dynamic linker). Without a cap it only passes the call on.
extern "C" int accept4(int listener, sockaddr* address, socklen_t* length, int flags) {
  using prismdrop::server::Table;
  const auto real = prismdrop::server::RealAccept4();
  for (;;) {
    const int fd = real(listener, address, length, flags);
    if (fd < 0) {
      // Out of descriptors: report "nothing waiting" so the caller keeps listening; the
      // connection stays in the backlog and is taken once descriptors are free again.
      if (errno == EMFILE || errno == ENFILE) errno = EAGAIN;
      return fd;
    }
    if (!Table().Capped() || Table().Admit(fd)) return fd;
    ::close(fd);  // over the cap: closed at once, and the next waiting connection is looked at
  }
}
