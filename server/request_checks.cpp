// Field checks for requests: every text the server stores or compares is bounded and printable.
#include "server/request_checks.h"

#include <algorithm>

namespace prismdrop::server {

namespace {
// Validates text fields from requests before use. Each Check function tests the length first, then
// scans the characters, and returns the first reason that applies, or an empty string when the
// value passes. The reasons state the rule and never quote the value, so a password cannot reach
// the log through them. The functions share no state and can be called in any order.
bool IsPrintableAscii(char c) {
  return c >= 0x20 && c <= 0x7e;
}
bool IsControl(char c) {
  // Where char is signed, bytes from 0x80 up are negative; the c >= 0 test keeps UTF-8 text from
  // counting as control characters.
  return (c >= 0 && c < 0x20) || c == 0x7f;
}
}  // namespace

std::string CheckPlatformId(std::string_view id) {
  if (id.empty()) return "platform id is empty";
  if (id.size() > 128) return "platform id is longer than 128 characters";
  if (!std::all_of(id.begin(), id.end(), IsPrintableAscii)) {
    return "platform id has a character that is not printable";
  }
  return {};
}

std::string CheckAccountName(std::string_view account) {
  if (account.size() < 3 || account.size() > 64) return "account name is not 3 to 64 characters";
  const bool allowed = std::all_of(account.begin(), account.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '@' || c == '+' || c == '-';
  });
  if (!allowed) return "account name has a character other than letters, digits and ._@+-";
  return {};
}

std::string CheckPassword(std::string_view password) {
  if (password.size() < 8 || password.size() > 128) return "password is not 8 to 128 bytes";
  if (std::any_of(password.begin(), password.end(), IsControl)) {
    return "password has a control character";
  }
  return {};
}

std::string CheckFreeText(std::string_view text, size_t max_bytes) {
  if (text.size() > max_bytes) return "text longer than " + std::to_string(max_bytes) + " bytes";
  if (std::any_of(text.begin(), text.end(), IsControl)) return "text has a control character";
  return {};
}

std::optional<UserId> ParseUserIdText(std::string_view text) {
  // Eighteen digits stay below 10^18, so the sum below fits a signed 64-bit integer.
  if (text.empty() || text.size() > 18) return std::nullopt;
  UserId id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // "42" goes 0, 4, 42; leading zeros are accepted, so "007" gives 7.
    id = id * 10 + (c - '0');
  }
  return id;
}

}  // namespace prismdrop::server
