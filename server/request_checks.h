// Checks of request fields: identifiers, account names, passwords and friend lists. Each answers
// an empty string when the value is acceptable, else a short reason for the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/storage/store.h"

namespace prismdrop::server {

// A platform player id: 1 to 128 printable ASCII characters.
std::string CheckPlatformId(std::string_view id);

// An account name: 3 to 64 characters of letters, digits and . _ @ + -.
std::string CheckAccountName(std::string_view account);

// A password: 8 to 128 bytes, no control characters.
std::string CheckPassword(std::string_view password);

// A text the server does not use but accepts: at most `max_bytes`, no control characters.
std::string CheckFreeText(std::string_view text, size_t max_bytes);

// "" is allowed; otherwise the decimal form of a user id.
std::optional<UserId> ParseUserIdText(std::string_view text);

// Most friend ids one invite-progress call may report.
inline constexpr int kMaxFriendIdsPerCall = 100;

}  // namespace prismdrop::server
