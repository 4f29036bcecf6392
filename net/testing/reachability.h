// Waiting, as a player who read a notice would, until a facade reaches its server again: after a
// failure its channel waits a moment (at most two seconds) before it connects once more.
#pragma once

#include <chrono>
#include <thread>

#include "net/server_api.h"

namespace prismdrop {
namespace testing_server {

// True once an echo call of `api` is answered; false after about ten seconds without an answer.
inline bool WaitUntilReachable(ServerApi& api) {
  api.Init();
  for (int attempt = 0; attempt < 40; ++attempt) {
    try {
      api.Echo("are you there");
      return true;
    } catch (const ServerError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  return false;
}

}  // namespace testing_server
}  // namespace prismdrop
