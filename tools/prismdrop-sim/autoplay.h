// The autoplay bot: plays a level to its end again and again with the player policy (declining
// the offer to continue) and reports how the level plays.
#pragma once

#include <cstdint>
#include <optional>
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
  // With the boost policy (`buying`): the runs that bought a boost, and the gems spent per run.
  bool buying = false;
  int boostsBought = 0;
  double avgGemsSpent = 0;
  std::string error;  // the level could not be played
};

// A run that has not ended after this much game time is stopped and counted as not won.
inline constexpr float kRunCapSeconds = 1800.f;

struct RunResult {
  bool won = false;
  bool finished = true;  // the level ended before the cap
  int stars = 0, score = 0, limitLeft = 0;
  int gemsSpent = 0;  // on the one in-level boost the boost policy may buy
};

// The boost policy: the bot may buy one in-level boost per level, extra moves (+5 moves, or +30
// seconds on a timed level) when the limit is about to run out (the last move, or the last 5
// seconds) and the goals are at least `closeFraction` done, paying the shop catalogue's price.
struct BoostPolicy {
  bool enabled = false;
  double closeFraction = 0.75;
  int price = 0;  // gems, from the catalogue
};

// How far the level's goals are done, 0 ... 1: the mean of each goal's collected share (a score
// goal: the score's share of the one-star score).
double GoalProgress(const LevelManager& lm);

// Plays the level prepared in `session` to its end (or for `capSeconds` of game time) with the
// player policy, declining the offer to continue, and buying a boost as `boosts` allows.
RunResult PlayRun(Session& session, float capSeconds = kRunCapSeconds,
                  const BoostPolicy& boosts = {});

// Plays `level` (a resource name such as "Levels/3") `runs` times, run i with seed `seed` + i;
// `fast` advances the game clock by kFastFrame a frame instead of kFrame.
AutoplayReport Autoplay(const std::string& level, int runs, uint64_t seed, bool fast = false,
                        const BoostPolicy& boosts = {});
// The boost policy with the price of extra moves from the asset folder's shop catalogue; nullopt
// (with `error`) when the catalogue cannot be read.
std::optional<BoostPolicy> CatalogueBoostPolicy(std::string& error);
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
