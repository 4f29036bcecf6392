// The process's limits on open connections: the open-file limit raised to its hard limit at
// start, and a cap on the client connections the server keeps open at once.
//
// gRPC (1.51) has no setting for the number of incoming connections, and when accept() fails
// with "too many open files" its listener stops accepting for good. So this file takes the
// process's accept4(): past the cap a new connection is closed at once, and a lack of file
// descriptors reads as "no connection waiting", which keeps the listener alive; once
// connections close, the next one arriving is accepted as usual.
#pragma once

#include <cstdint>

namespace prismdrop::server {

struct FileLimit {
  std::uint64_t before = 0;  // the soft limit found at start
  std::uint64_t now = 0;     // the soft limit after raising it (the hard limit when allowed)
};

// Raises the soft open-file limit to the hard limit (once per process; later calls report it).
FileLimit RaiseOpenFileLimit();

// Caps the client connections accepted by this process at `max` (0: no cap). Connections found
// closed are no longer counted. Returns the cap in force, which is kept below the open-file
// limit so that accept() never runs out of descriptors.
int SetConnectionCap(int max, std::uint64_t open_file_limit);

// Connections closed at once because the cap was reached, since the process started.
std::uint64_t RefusedConnections();

}  // namespace prismdrop::server
