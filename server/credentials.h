// Session tokens and passwords. A token is 256 random bits sent to the client as 64 hex digits;
// the server keeps only its BLAKE2b hash, so a copy of the database cannot sign anyone in.
// Passwords are kept as libsodium Argon2id strings (salt and cost parameters inside).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace prismdrop::server {

// Must run once before any other call here (safe to call again); false if libsodium cannot start.
bool InitCredentials();

// A fresh token: 32 bytes from the system's random source, as 64 lowercase hex digits.
std::string NewToken();

// True when `token` has the form NewToken gives; anything else is refused before any lookup.
bool IsWellFormedToken(std::string_view token);

// The stored form of a token: BLAKE2b-256 of its text, as 64 hex digits.
std::string TokenHash(std::string_view token);

// Thrown by HashPassword and VerifyPassword when too many password checks already wait for one
// of the few slots, or one waited too long: the caller answers RESOURCE_EXHAUSTED instead of
// holding a server thread in a queue that grows without bound.
class PasswordChecksBusy : public std::runtime_error {
 public:
  PasswordChecksBusy() : std::runtime_error("too many password checks at once, try again") {}
};

// The keyed hash under which a platform player id is stored: BLAKE2b-256 of `id` keyed with
// `key` (32 bytes), as 64 hex digits. Without the key a copy of the database matches no id.
std::string PlatformIdHash(std::string_view key, std::string_view id);

// A fresh 32-byte key as 64 hex digits, and back to bytes (empty when malformed).
std::string NewSecretKeyHex();
std::string SecretKeyFromHex(std::string_view hex);

// The Argon2id string for `password`; empty when hashing failed (out of memory).
std::string HashPassword(std::string_view password);

// True when `password` matches the stored Argon2id string.
bool VerifyPassword(std::string_view stored_hash, std::string_view password);

// A random number in [0, upper_bound) from the system's random source.
unsigned RandomBelow(unsigned upper_bound);

}  // namespace prismdrop::server
