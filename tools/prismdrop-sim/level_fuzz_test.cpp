// The level fuzzer: shipped level files, mutated by a seeded generator (numbers swapped for edge
// values, digits and bytes changed, lines dropped, doubled or swapped, byte-order marks, cut
// ends), go through the level checks, and those the checks accept are played by the autoplay
// bot in the real level engine. Run under the sanitizers, any overflow, bad access or abort
// fails the test; a level the checks accept must build and reach play.
//
// CI runs a small number of cases; by hand, more:
//   PRISMDROP_FUZZ_CASES=20000 PRISMDROP_FUZZ_PLAYS=300 PRISMDROP_FUZZ_SEED=7
//   build-asan/tests/sim_level_fuzz_test   (with those three set in its environment)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/core/whole_number.h"
#include "level/level_checks.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "level/target_list.h"
#include "tools/prismdrop-sim/autoplay.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace {

// Game time one accepted mutant is played for: enough for the first fill, some moves and a
// reshuffle, small enough for CI.
constexpr float kPlaySeconds = 60.f;

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const auto n = text ? engine::ParseWholeNumber<int>(text) : std::nullopt;
  return n && *n >= 0 ? *n : fallback;
}

struct ShippedLevel {
  int number = 0;
  std::string text;
  std::vector<TargetRecord> targets;
};

std::vector<ShippedLevel> ReadShippedLevels() {
  std::vector<ShippedLevel> out;
  for (int n : ListLevelFiles(engine::Resources::List("Levels")).numbers) {
    const auto text = engine::Resources::LoadText("Levels/" + std::to_string(n));
    const auto targets = engine::Resources::LoadText("Targets/Level" + std::to_string(n));
    if (!text || !targets) continue;
    const TargetListResult list = ParseTargetList(*targets);
    if (list.ok) out.push_back({n, *text, list.targets});
  }
  return out;
}

// Seeded mutations of a level text, one to three per mutant.
class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  std::string Mutate(std::string text) {
    const int count = 1 + Below(3);
    for (int i = 0; i < count; ++i) MutateOnce(text);
    return text;
  }

  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

 private:
  static constexpr const char* kEdgeNumbers[] = {
      "0",           "1",          "2",           "3",       "-1",      "6",  "7",
      "9999",        "10000",      "3600",        "3601",    "20",      "21", "2147483647",
      "-2147483648", "2147483648", "99999999999", "1000000", "1000001", "-0", "+5"};

  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }

  // A run of digits (with a leading minus) replaced by an edge value.
  void ReplaceNumber(std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (std::isdigit(static_cast<unsigned char>(text[i])) &&
          (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]))))
        starts.push_back(i);
    if (starts.empty()) return;
    const std::size_t at = starts[static_cast<std::size_t>(Below(static_cast<int>(starts.size())))];
    std::size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const int pick = Below(static_cast<int>(std::size(kEdgeNumbers)));
    text.replace(at, end - at, kEdgeNumbers[pick]);
  }

  void MutateOnce(std::string& text) {
    if (text.empty()) text = "MODE 0\n";
    auto lines = Lines(text);
    const auto line = [&] {
      return static_cast<std::size_t>(Below(static_cast<int>(lines.size())));
    };
    switch (Below(9)) {
      case 0:
      case 1:
        ReplaceNumber(text);
        return;
      case 2:  // one character becomes a digit (cell codes 0 to 9 and key values)
        text[static_cast<std::size_t>(Below(static_cast<int>(text.size())))] =
            static_cast<char>('0' + Below(10));
        return;
      case 3:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line()));
        break;
      case 4: {
        const std::size_t i = line();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
        break;
      }
      case 5:
        std::swap(lines[line()], lines[line()]);
        break;
      case 6:  // a byte-order mark, at the start or inside
        text.insert(Below(2) ? 0 : static_cast<std::size_t>(Below(static_cast<int>(text.size()))),
                    "\xEF\xBB\xBF");
        return;
      case 7:
        text.resize(static_cast<std::size_t>(Below(static_cast<int>(text.size()) + 1)));
        return;
      default: {  // a raw byte: control characters, separators, high bytes
        static constexpr char kBytes[] = {'\0', '\r', '\t', ' ', '/', '-', 'x', '\x80', '\xff'};
        text.insert(static_cast<std::size_t>(Below(static_cast<int>(text.size()) + 1)), 1,
                    kBytes[Below(static_cast<int>(std::size(kBytes)))]);
        return;
      }
    }
    text = Join(lines);
  }

  std::mt19937_64 rng_;
};

struct FuzzFigures {
  int cases = 0, parsed = 0, accepted = 0, played = 0, won = 0, unfinished = 0;
};

// Parses and checks one mutant as every reader does; true when the checks accept it.
bool Accepted(const std::string& text, const ShippedLevel& base, FuzzFigures& figures) {
  LevelDefinition def;
  def.currentLevel = base.number;
  const LevelParseResult parse = ParseLevelText(text, def);
  figures.parsed += parse.ok ? 1 : 0;
  const auto problems = CheckLevel(def, parse, base.targets, LevelManager::GoalPictureExists);
  return problems.empty();
}

TEST(LevelFuzz, MutatedShippedLevelsAreRefusedOrPlayed) {
  const auto shipped = ReadShippedLevels();
  ASSERT_FALSE(shipped.empty()) << "no shipped levels in " << engine::Resources::Describe("Levels");
  const int cases = EnvInt("PRISMDROP_FUZZ_CASES", 3000);
  const int plays = EnvInt("PRISMDROP_FUZZ_PLAYS", 30);
  const auto seed = static_cast<uint64_t>(EnvInt("PRISMDROP_FUZZ_SEED", 1));
  Mutator mutator(seed);
  FuzzFigures figures;
  for (int i = 0; i < cases; ++i) {
    const ShippedLevel& base =
        shipped[static_cast<std::size_t>(mutator.Below(static_cast<int>(shipped.size())))];
    const std::string text = mutator.Mutate(base.text);
    ++figures.cases;
    if (!Accepted(text, base, figures)) continue;
    ++figures.accepted;
    if (figures.played >= plays) continue;
    // What the checks accept, the game must be able to play.
    sim::Session session;
    std::string error;
    ASSERT_TRUE(session.LoadLevelText(text, base.targets, seed + static_cast<uint64_t>(i), error))
        << "mutant " << i << " of level " << base.number << ": " << error << "\n"
        << text;
    const sim::RunResult run = sim::PlayRun(session, kPlaySeconds);
    ++figures.played;
    figures.won += run.won ? 1 : 0;
    figures.unfinished += run.finished ? 0 : 1;
  }
  std::cout << "level fuzz (seed " << seed << "): " << figures.cases << " mutants, "
            << figures.parsed << " parsed, " << figures.accepted << " accepted, " << figures.played
            << " played (" << figures.won << " won, " << figures.unfinished
            << " still running after " << kPlaySeconds << " s)\n";
  EXPECT_GT(figures.accepted, 0) << "the mutations never keep a level playable";
}

}  // namespace

}  // namespace prismdrop
