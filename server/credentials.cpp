// Token creation and hashing, password hashing: thin, checked wrappers around libsodium.
#include "server/credentials.h"

#include <sodium.h>

#include <semaphore>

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
std::counting_semaphore<4> g_password_slots(4);

struct PasswordSlot {
  PasswordSlot() { g_password_slots.acquire(); }
  ~PasswordSlot() { g_password_slots.release(); }
  PasswordSlot(const PasswordSlot&) = delete;
  PasswordSlot& operator=(const PasswordSlot&) = delete;
};
}  // namespace

bool InitCredentials() {
  return sodium_init() >= 0;
}

std::string NewToken() {
  unsigned char bytes[kTokenBytes];
  randombytes_buf(bytes, sizeof bytes);
  std::string token = Hex(bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return token;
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
