// Creating, storing and reading the platform player id.
#include "session/player_id_store.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace prismdrop {

namespace {

// Reads the player id from its file, or makes one from random bytes on the first run.
// LoadOrCreatePlayerId decides by whether the file exists: an existing file is read and checked
// with IsPlayerId, and a missing one leads to RandomHexId and then WriteSecretFile. Helpers report
// failure through an error string that ends up in the result, and an id is handed out only after
// it has been read or written successfully.
constexpr size_t kIdBytes = 16;  // 128 bits

std::optional<std::string> RandomHexId(std::string* error) {
  std::array<unsigned char, kIdBytes> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked, so each call continues at the first unfilled
    // byte; a call interrupted by a signal is simply repeated.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = std::string("no random source: ") + std::strerror(errno);
      return std::nullopt;
    }
    filled += static_cast<size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // The high half of the byte comes first, so 0xa7 becomes "a7" and 16 bytes give 32 digits.
    id += kHex[b >> 4];
    id += kHex[b & 0x0f];
  }
  return id;
}

// Writes `text` to `path` through a temporary file that only the owner may read, flushed and
// renamed into place, so a crash leaves either no file or a whole one.
bool WriteSecretFile(const std::filesystem::path& path, const std::string& text,
                     std::string* error) {
  const std::filesystem::path temp = path.string() + ".tmp";
  // A temporary file left by an interrupted run is emptied and reused. The mode applies only when
  // the file is created.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  // A short write counts as a failure, and fsync runs only after a full write, so the rename never
  // puts a partly written id in place.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  // Saved before close, which may change errno; a failed rename is reported with its own errno
  // instead.
  const int writeErrno = errno;
  ::close(fd);
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(written ? errno : writeErrno);
    std::filesystem::remove(temp);
    return false;
  }
  return true;
}

}  // namespace

bool IsPlayerId(const std::string& text) {
  if (text.size() != kIdBytes * 2) return false;
  for (char c : text) {
    // Upper-case digits are refused, matching the lower-case output of RandomHexId.
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

PlayerIdResult LoadOrCreatePlayerId(const std::filesystem::path& dataDir) {
  PlayerIdResult result;
  const std::filesystem::path path = dataDir / kPlayerIdFileName;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    // End of file alone is no read error: an empty file passes on to IsPlayerId and is reported as
    // holding no id. A file that could not be opened fails without reaching the end and is caught
    // here.
    if (!in && !in.eof()) {
      result.error = "cannot read " + path.string();
    } else if (!IsPlayerId(text)) {
      result.error = path.string() + " does not hold a player id (32 hex digits); left as it is";
    } else {
      result.id = text;
    }
    return result;
  }
  // A folder that already exists is not an error for create_directories.
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    result.error = "cannot create " + dataDir.string() + ": " + ec.message();
    return result;
  }
  auto id = RandomHexId(&result.error);
  if (!id) return result;
  // The newline is dropped again by getline on reading. If storing fails, the new id is not
  // returned, because the next start would not find it and would create another.
  if (!WriteSecretFile(path, *id + "\n", &result.error)) return result;
  result.id = std::move(id);
  return result;
}

}  // namespace prismdrop
