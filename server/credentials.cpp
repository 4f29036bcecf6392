// Token creation and hashing, password hashing: thin, checked wrappers around libsodium.
#include "server/credentials.h"

#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace prismdrop::server {

namespace {
constexpr size_t kTokenBytes = 32;  // 256 bits

std::string Hex(const unsigned char* bytes, size_t size) {
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

// Argon2id at the interactive cost uses 64 MiB per hash; at most this many run at once, so a
// burst of account sign-ins cannot exhaust the server's memory.
constexpr int kPasswordSlots = 4;
// Checks that may wait for a slot, and for how long. A waiting check holds a server thread, so
// the queue is short: a flood of password sign-ins is refused instead of starving game calls.
constexpr int kMaxPasswordWaiters = 32;
constexpr auto kMaxPasswordWait = std::chrono::seconds(2);

class PasswordSlots {
 public:
  void Acquire() {
    std::unique_lock lock(mutex_);
    if (free_ > 0) {
      --free_;
      return;
    }
    if (waiting_ >= kMaxPasswordWaiters) throw PasswordChecksBusy();
    ++waiting_;
    const bool got = released_.wait_for(lock, kMaxPasswordWait, [this] { return free_ > 0; });
    --waiting_;
    if (!got) throw PasswordChecksBusy();
    --free_;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    released_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  int free_ = kPasswordSlots;
  int waiting_ = 0;
};

PasswordSlots g_password_slots;

struct PasswordSlot {
  PasswordSlot() { g_password_slots.Acquire(); }
  ~PasswordSlot() { g_password_slots.Release(); }
  PasswordSlot(const PasswordSlot&) = delete;
  PasswordSlot& operator=(const PasswordSlot&) = delete;
};

constexpr size_t kSecretKeyBytes = crypto_generichash_KEYBYTES;  // 32
}  // namespace

bool InitCredentials() {
  return sodium_init() >= 0;
}

namespace {
// `Size` bytes from the system's random source, as hex; the bytes are wiped after use.
template <size_t Size>
std::string RandomHex() {
  unsigned char bytes[Size];
  randombytes_buf(bytes, sizeof bytes);
  std::string hex = Hex(bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return hex;
}
}  // namespace

std::string NewToken() {
  return RandomHex<kTokenBytes>();
}

bool IsWellFormedToken(std::string_view token) {
  if (token.size() != kTokenBytes * 2) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string TokenHash(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];  // 32 bytes
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return Hex(digest, sizeof digest);
}

std::string PlatformIdHash(std::string_view key, std::string_view id) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(id.data()),
                     id.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
  return Hex(digest, sizeof digest);
}

std::string NewSecretKeyHex() {
  return RandomHex<kSecretKeyBytes>();
}

std::string SecretKeyFromHex(std::string_view hex) {
  std::string key(kSecretKeyBytes, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.data(),
                     hex.size(), nullptr, &length, &end) != 0 ||
      length != kSecretKeyBytes || end != hex.data() + hex.size()) {
    return {};
  }
  return key;
}

std::string HashPassword(std::string_view password) {
  PasswordSlot slot;
  char stored[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(stored, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return {};
  }
  return stored;
}

bool VerifyPassword(std::string_view stored_hash, std::string_view password) {
  if (stored_hash.empty() || stored_hash.size() >= crypto_pwhash_STRBYTES) return false;
  std::string stored(stored_hash);  // libsodium wants a NUL-terminated string
  PasswordSlot slot;
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

unsigned RandomBelow(unsigned upper_bound) {
  return randombytes_uniform(upper_bound);
}

}  // namespace prismdrop::server
