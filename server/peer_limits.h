// Per-peer rate limits: how many calls of one kind an address may make per minute, counted in a
// window that starts with its first call. Peers are addresses without the port, so one machine
// opening many connections is still one peer.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace prismdrop::server {

class PeerRateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // `per_minute` 0 lets everything through.
  explicit PeerRateLimiter(int per_minute) : per_minute_(per_minute) {}

  // Counts one call from `peer` (as gRPC names it: "ipv4:1.2.3.4:5678"); false when the peer
  // has used up its minute.
  bool Allow(std::string_view peer, Clock::time_point now = Clock::now());

 private:
  struct Window {
    Clock::time_point start;
    int calls = 0;
  };
  // Forgets the windows that ended, so that the table holds only the last minute's peers.
  void DropEndedWindows(Clock::time_point now);

  int per_minute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  Clock::time_point last_sweep_{};
};

// "ipv4:1.2.3.4:5678" -> "ipv4:1.2.3.4", "ipv6:[::1]:5678" -> "ipv6:[::1]".
std::string_view PeerAddress(std::string_view peer);

}  // namespace prismdrop::server
