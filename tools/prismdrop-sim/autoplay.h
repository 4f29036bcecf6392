// The autoplay bot: plays a level to its end again and again with the player policy (declining
// the offer to continue) and reports how the level plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace sim {

struct AutoplayReport {
  std::string level;
  int runs = 0;
  int wins = 0;
  double winRate = 0, avgStars = 0, avgLimitLeft = 0, avgScore = 0, levelsPerCpuSecond = 0;
  int unfinished = 0;  // runs stopped at the game-time cap
  // Won runs that ended without a star: the map opens the next level only after a star.
  int starlessWins = 0;
  std::string error;  // the level could not be played
};

// A run that has not ended after this much game time is stopped and counted as not won.
inline constexpr float kRunCapSeconds = 1800.f;

struct RunResult {
  bool won = false;
  bool finished = true;  // the level ended before the cap
  int stars = 0, score = 0, limitLeft = 0;
};

// Plays the level prepared in `session` to its end (or for `capSeconds` of game time) with the
// player policy, declining the offer to continue.
RunResult PlayRun(Session& session, float capSeconds = kRunCapSeconds);

// Plays `level` (a resource name such as "Levels/3") `runs` times, run i with seed `seed` + i;
// `fast` advances the game clock by kFastFrame a frame instead of kFrame.
AutoplayReport Autoplay(const std::string& level, int runs, uint64_t seed, bool fast = false);
std::string ReportJson(const AutoplayReport& r);

// The same runs in the normal and the fast mode, and whether their win rates agree within the
// noise of that many runs.
struct ModeComparison {
  AutoplayReport normal, fast;
  double noise = 0;  // the largest win-rate gap still put down to the seeds
  bool agrees = false;
};
ModeComparison CompareModes(const std::string& level, int runs, uint64_t seed);
std::string ComparisonJson(const ModeComparison& c);

// The levels of the map (1 and up; level 0 is the showcase the map never opens), as resource
// names in number order.
std::vector<std::string> ShippedLevels();

}  // namespace sim

}  // namespace prismdrop
