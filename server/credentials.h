// Session tokens and passwords. A token is 256 random bits sent to the client as 64 hex digits;
// the server keeps only its BLAKE2b hash, so a copy of the database cannot sign anyone in.
// Passwords are kept as libsodium Argon2id strings (salt and cost parameters inside).
#pragma once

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

// The Argon2id string for `password`; empty when hashing failed (out of memory).
std::string HashPassword(std::string_view password);

// True when `password` matches the stored Argon2id string.
bool VerifyPassword(std::string_view stored_hash, std::string_view password);

// A random number in [0, upper_bound) from the system's random source.
unsigned RandomBelow(unsigned upper_bound);

}  // namespace prismdrop::server
