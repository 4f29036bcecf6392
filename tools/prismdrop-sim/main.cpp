// prismdrop-sim: runs scenario files against the real level engine in the offscreen engine, or
// plays levels with the autoplay bot.
//
//   prismdrop-sim [--assets DIR] SCENARIO.txt
//   prismdrop-sim [--assets DIR] --autoplay (--level NAME ... | --all) [--runs N] [--seed S]
//                 [--require-wins]
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/whole_number.h"
#include "tools/prismdrop-sim/autoplay.h"
#include "tools/prismdrop-sim/scenario.h"

namespace {

int Usage() {
  std::cerr << "usage: prismdrop-sim [--assets DIR] SCENARIO.txt\n"
               "       prismdrop-sim [--assets DIR] --autoplay (--level NAME ... | --all) "
               "[--runs N] [--seed S] [--require-wins]\n";
  return 2;
}

// A whole number that fits `T`; anything else (a sign on an unsigned, an overflow) is refused.
template <class T>
bool ReadNumber(const char* text, T& out) {
  const std::optional<T> n = engine::ParseWholeNumber<T>(text);
  if (n) out = *n;
  return n.has_value();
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

int main(int argc, char** argv) {
  bool autoplay = false, all = false, requireWins = false;
  int runs = 100;
  uint64_t seed = 1;
  std::vector<std::string> levels;
  std::string scenario;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--assets" && hasValue) {
      engine::Resources::SetRoot(argv[++i]);
    } else if (arg == "--autoplay") {
      autoplay = true;
    } else if (arg == "--all") {
      all = true;
    } else if (arg == "--require-wins") {
      requireWins = true;
    } else if (arg == "--level" && hasValue) {
      levels.push_back(argv[++i]);
    } else if (arg == "--runs" && hasValue) {
      if (!ReadNumber(argv[++i], runs) || runs < 1) return Usage();
    } else if (arg == "--seed" && hasValue) {
      if (!ReadNumber(argv[++i], seed)) return Usage();
    } else if (!arg.starts_with("--") && scenario.empty()) {
      scenario = arg;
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
  if (levels.empty() || !scenario.empty()) return Usage();
  int status = 0;
  for (const std::string& level : levels) {
    const sim::AutoplayReport report = sim::Autoplay(level, runs, seed);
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
