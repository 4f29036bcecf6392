// Fixed one-minute windows per peer address.
#include "server/peer_limits.h"

namespace prismdrop::server {
namespace {
// Counts calls per address in one table under a mutex; a call first sweeps out ended windows, then
// opens or continues its own.
constexpr auto kWindow = std::chrono::minutes(1);
}  // namespace

std::string_view PeerAddress(std::string_view peer) {
  const auto colon = peer.rfind(':');
  const auto scheme = peer.find(':');
  // A single colon belongs to the scheme, as in "unix:/path", so there is no port to cut.
  if (colon == std::string_view::npos || colon == scheme) return peer;
  return peer.substr(0, colon);
}

void PeerRateLimiter::DropEndedWindows(Clock::time_point now) {
  // Sweeps at most once a minute, so Allow must still check its own window's age.
  if (now - last_sweep_ < kWindow) return;
  last_sweep_ = now;
  std::erase_if(windows_, [now](const auto& entry) { return now - entry.second.start >= kWindow; });
}

bool PeerRateLimiter::Allow(std::string_view peer, Clock::time_point now) {
  if (per_minute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  DropEndedWindows(now);
  Window& window = windows_[std::string(PeerAddress(peer))];
  if (window.calls == 0 || now - window.start >= kWindow) window = Window{now, 0};
  // Refused calls are not counted and do not prolong the window.
  if (window.calls >= per_minute_) return false;
  ++window.calls;
  return true;
}

}  // namespace prismdrop::server
