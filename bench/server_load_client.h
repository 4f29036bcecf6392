// The load generator's asynchronous client: many simulated players, each on its own connection,
// each keeping one call in flight, driven by a few completion-queue threads. Records the latency
// of every call answered inside the measuring window.
#pragma once

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "proto/GameServer.grpc.pb.h"

namespace prismdrop::bench {

// What the simulated players do.
enum class Scenario {
  kEcho,    // Echo only
  kReads,   // GetUserInfo and GetUserRankList in turn
  kWrites,  // SetStageInfo with a better score each time, so every call commits a change
  kPlay,    // a play session: sign in, user record, missions, ranking, stage results, economy
            // uploads, a daily claim, over and over
  kSignIn,  // platform sign-ins (Login with the player's Google id), each a new session
};
const char* ScenarioName(Scenario scenario);

struct Player {
  std::string google_id;
  std::string token;
};

struct LoadResult {
  uint64_t calls = 0;   // answered OK in the window
  uint64_t errors = 0;  // failed status in the window
  double seconds = 0;
  double p50_ms = 0;
  double p99_ms = 0;
  double calls_per_second() const { return seconds > 0 ? static_cast<double>(calls) / seconds : 0; }
};

// Runs `scenario` against `endpoint` with one simulated player per entry of `players` (each on
// its own channel), for `warmup` and then `measure`, using `threads` completion queues. A player
// that signed in during the run leaves the token of its latest session in `players` (the server
// keeps only a player's newest sessions, so the older tokens may be revoked).
LoadResult RunLoad(const std::string& endpoint, Scenario scenario, std::vector<Player>& players,
                   std::chrono::milliseconds warmup, std::chrono::milliseconds measure,
                   int threads);

// Registers `count` Google players "<prefix>-<i>" and returns their tokens (blocking calls).
std::vector<Player> RegisterPlayers(const std::string& endpoint, const std::string& prefix,
                                    int count);

}  // namespace prismdrop::bench
