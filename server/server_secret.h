// The server's secret: the key of the platform id hashes, kept in a file of its own beside the
// database (never in it), readable by the server's user only.
#pragma once

#include <string>

namespace prismdrop::server {

// Reads the key from `path`, or makes a new one there (mode 0600) when the file does not exist.
// Throws std::runtime_error when the file cannot be made or read, is malformed, or can be read
// by other users than its owner.
std::string LoadOrCreateSecret(const std::string& path);

}  // namespace prismdrop::server
