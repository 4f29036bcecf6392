// Making and reading the secret file. A new file is written under a temporary name and linked
// into place, so two processes starting at once end with one key and neither reads half a file.
#include "server/server_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "server/credentials.h"

namespace prismdrop::server {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw std::runtime_error("secret file " + path + ": " + why);
}

void WriteNewSecret(const std::string& path) {
  const std::filesystem::path file(path);
  if (file.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
  }
  const std::string temporary = path + ".new." + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail(path, std::string("cannot create: ") + std::strerror(errno));
  const std::string text = NewSecretKeyHex() + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  // link() fails with EEXIST when another process made the file first: then its key is used.
  const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  const int saved = errno;
  ::unlink(temporary.c_str());
  if (!linked) Fail(path, std::string("cannot write: ") + std::strerror(saved));
}

}  // namespace

std::string LoadOrCreateSecret(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) Fail(path, std::strerror(errno));
    WriteNewSecret(path);
    if (::stat(path.c_str(), &info) != 0) Fail(path, std::strerror(errno));
  }
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    Fail(path, "other users may read it; make it owner-only (chmod 600)");
  }
  std::ifstream file(path);
  std::string hex;
  if (!file || !std::getline(file, hex)) Fail(path, "cannot read");
  std::string key = SecretKeyFromHex(hex);
  if (key.empty()) Fail(path, "expected 64 hex digits");
  return key;
}

}  // namespace prismdrop::server
