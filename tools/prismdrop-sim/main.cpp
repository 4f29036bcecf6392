// prismdrop-sim: runs scenario files against the real level engine in the offscreen engine, or
// plays levels with the autoplay bot.
//
//   prismdrop-sim [--assets DIR] SCENARIO.txt
//   prismdrop-sim [--assets DIR] --autoplay (--level NAME ... | --all) [--runs N] [--seed S]
//                 [--require-wins] [--fast | --compare-fast] [--buy-boost]
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/command_flags.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "tools/prismdrop-sim/autoplay.h"
#include "tools/prismdrop-sim/scenario.h"

namespace prismdrop {

namespace {

int Usage() {
  std::cerr << "usage: prismdrop-sim [--assets DIR] SCENARIO.txt\n"
               "       prismdrop-sim [--assets DIR] --autoplay (--level NAME ... | --all) "
               "[--runs N] [--seed S] [--require-wins] [--fast | --compare-fast] [--buy-boost]\n";
  return 2;
}

// With --require-wins every level must be won at least once and every win must earn a star (the
// map opens the next level only after one).
bool WinsRequired(const sim::AutoplayReport& report) {
  if (report.wins == 0)
    std::cerr << "prismdrop-sim: " << report.level << ": not won in " << report.runs << " runs\n";
  if (report.starlessWins > 0)
    std::cerr << "prismdrop-sim: " << report.level << ": " << report.starlessWins
              << " wins without a star\n";
  return report.wins > 0 && report.starlessWins == 0;
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  bool autoplay = false, all = false, requireWins = false, fast = false, compare = false,
       buyBoost = false;
  int runs = 100;
  uint64_t seed = 1;
  std::vector<std::string> levels;
  std::string scenario;
  engine::CommandFlags flags(argc, argv);
  std::string text;
  while (flags.More()) {
    if (flags.Text("--assets", text)) {
      engine::Resources::SetRoot(text);
    } else if (flags.Switch("--autoplay")) {
      autoplay = true;
    } else if (flags.Switch("--all")) {
      all = true;
    } else if (flags.Switch("--fast")) {
      fast = true;
    } else if (flags.Switch("--compare-fast")) {
      compare = true;
    } else if (flags.Switch("--buy-boost")) {
      buyBoost = true;
    } else if (flags.Switch("--require-wins")) {
      requireWins = true;
    } else if (flags.Text("--level", text)) {
      levels.push_back(text);
    } else if (flags.Number("--runs", runs, 1) || flags.Number("--seed", seed)) {
      if (!flags.ok()) return Usage();
    } else if (scenario.empty() && flags.Plain(scenario)) {
    } else {
      return Usage();
    }
  }
  // The engine's own log lines (warnings of the level code) go to stderr; stdout holds only the
  // JSON lines.
  if (!autoplay) {
    if (scenario.empty()) return Usage();
    return sim::RunScenarioFile(scenario, std::cout, std::cerr);
  }
  if (all) {
    const auto shipped = sim::ShippedLevels();
    levels.insert(levels.end(), shipped.begin(), shipped.end());
  }
  if (levels.empty() || !scenario.empty() || (fast && compare) || (buyBoost && compare))
    return Usage();
  sim::BoostPolicy boosts;
  if (buyBoost) {
    std::string error;
    const auto policy = sim::CatalogueBoostPolicy(error);
    if (!policy) {
      std::cerr << "prismdrop-sim: " << error << "\n";
      return 1;
    }
    boosts = *policy;
  }
  int status = 0;
  for (const std::string& level : levels) {
    if (compare) {
      const sim::ModeComparison c = sim::CompareModes(level, runs, seed);
      if (!c.normal.error.empty() || !c.fast.error.empty()) {
        std::cerr << "prismdrop-sim: " << level << ": " << c.normal.error << c.fast.error << "\n";
        status = 1;
        continue;
      }
      std::cout << sim::ComparisonJson(c) << std::endl;
      if (!c.agrees) status = 1;
      continue;
    }
    const sim::AutoplayReport report = sim::Autoplay(level, runs, seed, fast, boosts);
    if (!report.error.empty()) {
      std::cerr << "prismdrop-sim: " << level << ": " << report.error << "\n";
      status = 1;
      continue;
    }
    std::cout << sim::ReportJson(report) << std::endl;
    if (requireWins && !WinsRequired(report)) status = 1;
  }
  return status;
}
