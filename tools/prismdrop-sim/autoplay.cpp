// Playing levels to their end with the policy, and the report line.
#include "tools/prismdrop-sim/autoplay.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "economy/shop_catalogue.h"
#include "engine/core/resources.h"
#include "level/autoplay_policy.h"
#include "level/level_checks.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace sim {

namespace {

// CPU time of the whole process rather than wall-clock time, so levelsPerCpuSecond measures the
// work done and does not drop when other programs hold the processor. Only the difference between
// two calls is used.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// `v` to `digits` decimals (divided by a power of ten, so the printed number is short).
double Rounded(double v, int digits) {
  // For two thirds and 3 digits the scale is 1000: 666.67 rounds to 667, and dividing gives 0.667.
  const double scale = std::pow(10.0, digits);
  return std::round(v * scale) / scale;
}

}  // namespace

double GoalProgress(const LevelManager& lm) {
  // A level without goals counts as done, which also keeps the mean below from dividing by zero.
  if (lm.targetObject.empty()) return 1.0;
  double sum = 0;
  for (const TargetObject& goal : lm.targetObject) {
    // A score goal takes both its figures from the level manager, not from the goal record.
    const double wanted = goal.type == Target::SCORE ? lm.star1 : goal.targetCount;
    const double got = goal.type == Target::SCORE ? LevelManager::Score : goal.countCollected;
    // Each share is capped at 1, so a surplus on one goal cannot hide a lack on another: 20 of 10
    // and 5 of 10 give (1 + 0.5) / 2 = 0.75. A goal that wants nothing counts as done instead of
    // dividing by zero.
    sum += wanted > 0 ? std::min(1.0, got / wanted) : 1.0;
  }
  return sum / static_cast<double>(lm.targetObject.size());
}

namespace {

// Whether the policy buys extra moves now: the limit is about to run out with the goals close.
bool WantsExtraMoves(const LevelManager& lm, const BoostPolicy& boosts) {
  const int last = lm.limitType == LIMIT::TIME ? 5 : 1;
  return lm.Limit <= last && GoalProgress(lm) >= boosts.closeFraction;
}

}  // namespace

std::optional<BoostPolicy> CatalogueBoostPolicy(std::string& error) {
  const auto text = engine::Resources::LoadText("shop_catalogue.json");
  if (!text) {
    error = "no shop_catalogue.json in the assets";
    return std::nullopt;
  }
  ShopCatalogueParse parsed = ParseShopCatalogue(*text);
  if (!parsed.catalogue) {
    error = "shop_catalogue.json: " + parsed.error;
    return std::nullopt;
  }
  // Only the switch and the price are set here; closeFraction keeps the default from the struct.
  BoostPolicy policy;
  policy.enabled = true;
  policy.price = static_cast<int>(parsed.catalogue->in_level.at(BoostType::ExtraMoves));
  return policy;
}

// The outer loop decides (stop, decline, buy, swap) and the inner loop lets the board settle frame
// by frame. `played` adds up game time by hand, so every call that advances the clock needs its
// matching addition. The level must already be loaded in the session.
RunResult PlayRun(Session& session, float capSeconds, const BoostPolicy& boosts) {
  RunResult r;
  LevelManager& lm = session.level();
  float played = 0.f;
  bool ended = false;
  // With buying switched off the boost counts as bought from the start, so this one flag covers
  // both "not allowed" and "already used once".
  bool bought = !boosts.enabled;
  while (played < capSeconds) {
    const GameState s = lm.gameStatus();
    if (s == GameState::Win || s == GameState::GameOver) break;
    if (s == GameState::PreFailed) {
      lm.gameStatus(GameState::GameOver);  // the offer to continue is declined
      // Go round again to read the new status; `s` still holds the old one.
      continue;
    }
    // Buying comes before choosing a move, so the swap made in this same pass is already chosen
    // with the larger limit.
    if (!bought && s == GameState::Playing && session.IsQuiet() && WantsExtraMoves(lm, boosts)) {
      // Bought and armed as the icon's offer does: the limit grows at once.
      lm.ActivatedBoost(BoostType::ExtraMoves);
      r.gemsSpent = boosts.price;
      bought = true;
    }
    if (s == GameState::Playing && session.IsQuiet()) {
      if (const auto move = ChooseMove(lm)) {
        std::string error;
        session.Swap(move->col, move->row, move->dir, error);
        // Three frames are charged per swap whether or not the session accepts it, so refused
        // swaps still use up the cap instead of repeating for ever.
        played += 3 * session.frame();
      } else {
        session.Seconds(0.5f);  // no swap stands: the hint search asks for a reshuffle
        played += 0.5f;
      }
    }
    // Follow the board frame by frame to see the moment play ends.
    while (played < capSeconds && !session.IsQuiet()) {
      // The status is taken before the frame so that the change made by this very frame can be
      // seen.
      const bool wasPlaying = lm.gameStatus() == GameState::Playing;
      session.Frames(1);
      played += session.frame();
      // Only the first departure from play is recorded, so later changes to the limit do not reach
      // limitLeft. RegenLevel is left out because play goes on after it, and taking it as the end
      // would record the limit too early.
      if (wasPlaying && !ended && lm.gameStatus() != GameState::Playing &&
          lm.gameStatus() != GameState::RegenLevel) {
        ended = true;
        r.limitLeft = lm.Limit;
      }
    }
  }
  r.finished = played < capSeconds;
  r.won = lm.gameStatus() == GameState::Win;
  r.stars = lm.stars;
  // Score belongs to the class and not to one level object, so it is copied out before another
  // session can change it.
  r.score = LevelManager::Score;
  return r;
}

// Each run gets a new session and its own seed, so the same arguments repeat the same series of
// seeds. If a load fails, the report comes back at once with `error` set and its averages still
// zero, so callers must look at `error` before using the figures.
AutoplayReport Autoplay(const std::string& level, int runs, uint64_t seed, bool fast,
                        const BoostPolicy& boosts) {
  AutoplayReport report;
  report.level = level;
  report.buying = boosts.enabled;
  const double start = CpuSeconds();
  double stars = 0, limitLeft = 0, score = 0, gems = 0;
  for (int i = 0; i < runs; ++i) {
    Session session(fast ? kFastFrame : kFrame);
    if (!session.LoadLevel(level, false, nullptr, seed + static_cast<uint64_t>(i), report.error))
      return report;
    const RunResult r = PlayRun(session, kRunCapSeconds, boosts);
    report.boostsBought += r.gemsSpent > 0 ? 1 : 0;
    gems += r.gemsSpent;
    ++report.runs;
    report.wins += r.won ? 1 : 0;
    report.unfinished += r.finished ? 0 : 1;
    report.starlessWins += r.won && r.stars == 0 ? 1 : 0;
    // Lost and capped runs are added too, so the averages are per run, not per win.
    stars += r.stars;
    limitLeft += r.limitLeft;
    score += r.score;
  }
  // The floor keeps the division below finite when the clock shows no time passed.
  const double cpu = std::max(CpuSeconds() - start, 1e-9);
  // Held as a double so that the divisions keep their fractions (3 wins in 8 runs give 0.375), and
  // at least 1 so that zero runs give 0.
  const double n = std::max(1, report.runs);
  report.winRate = Rounded(report.wins / n, 3);
  report.avgStars = Rounded(stars / n, 2);
  report.avgLimitLeft = Rounded(limitLeft / n, 2);
  report.avgScore = Rounded(score / n, 1);
  report.levelsPerCpuSecond = Rounded(report.runs / cpu, 1);
  report.avgGemsSpent = Rounded(gems / n, 2);
  return report;
}

std::string ReportJson(const AutoplayReport& r) {
  // The ordered type prints keys in the order they are added here, and dump() without an indent
  // keeps the report on one line.
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["runs"] = r.runs;
  j["winRate"] = r.winRate;
  j["avgStars"] = r.avgStars;
  j["avgLimitLeft"] = r.avgLimitLeft;
  j["avgScore"] = r.avgScore;
  j["levelsPerCpuSecond"] = r.levelsPerCpuSecond;
  // Left out when zero, so a reader must take a missing key as no capped runs.
  if (r.unfinished) j["unfinished"] = r.unfinished;
  j["starlessWins"] = r.starlessWins;
  if (r.buying) {
    j["boostsBought"] = r.boostsBought;
    j["avgGemsSpent"] = r.avgGemsSpent;
  }
  return j.dump();
}

// Both modes start from the same seed, so run i of one mode is paired with run i of the other.
// Neither buys boosts. A load error stays in the report of its mode, and the caller has to check
// both before trusting `agrees`.
ModeComparison CompareModes(const std::string& level, int runs, uint64_t seed) {
  ModeComparison c;
  c.normal = Autoplay(level, runs, seed, false);
  c.fast = Autoplay(level, runs, seed, true);
  const double p = (c.normal.winRate + c.fast.winRate) / 2;
  // Two standard errors of the difference of two win rates over `runs` runs each, at least one
  // run's worth: a larger gap is more than the luck of the seeds.
  c.noise = std::max(2 * std::sqrt(2 * p * (1 - p) / std::max(1, runs)), 1.0 / std::max(1, runs));
  c.agrees = std::abs(c.normal.winRate - c.fast.winRate) <= c.noise;
  return c;
}

std::string ComparisonJson(const ModeComparison& c) {
  nlohmann::ordered_json j;
  j["level"] = c.normal.level;
  j["runs"] = c.normal.runs;
  j["winRate"] = c.normal.winRate;
  j["fastWinRate"] = c.fast.winRate;
  j["avgStars"] = c.normal.avgStars;
  j["fastAvgStars"] = c.fast.avgStars;
  j["avgScore"] = c.normal.avgScore;
  j["fastAvgScore"] = c.fast.avgScore;
  j["levelsPerCpuSecond"] = c.normal.levelsPerCpuSecond;
  j["fastLevelsPerCpuSecond"] = c.fast.levelsPerCpuSecond;
  // Rounded for printing only; `agrees` was decided with the full value.
  j["noise"] = Rounded(c.noise, 3);
  j["agrees"] = c.agrees;
  return j.dump();
}

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> out;
  for (int n : ListLevelFiles(engine::Resources::List("Levels")).numbers)
    if (n > 0) out.push_back("Levels/" + std::to_string(n));
  return out;
}

}  // namespace sim

}  // namespace prismdrop
