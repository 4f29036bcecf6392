// Reading and running scenario files.
#include "tools/prismdrop-sim/scenario.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/core/whole_number.h"
#include "level/level_checks.h"
#include "level/level_types.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace sim {

namespace {

// Splits at any run of white space, and a carriage return counts as such, so files with Windows
// line ends parse the same. A blank line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string StripComment(const std::string& line) {
  // The first # ends the line even in the middle of a word, so no argument can contain one.
  const auto hash = line.find('#');
  return hash == std::string::npos ? line : line.substr(0, hash);
}

std::optional<long long> Integer(const std::string& s) {
  return engine::ParseWholeNumber<long long>(s);
}

std::optional<double> Number(const std::string& s) {
  try {
    std::size_t used = 0;
    // stod stops at the first character it cannot use, so the length check is what refuses "1.5x"
    // (3 of 4 characters used). It throws when no number is there or the value is out of range,
    // and the catch turns that into nullopt.
    const double v = std::stod(s, &used);
    if (used != s.size()) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// How many arguments each command takes (min, max).
struct Arity {
  const char* name;
  std::size_t min, max;
};
// The table is also the list of known commands: a name without a row is refused as unknown. A new
// command needs a row here, any argument checks in CheckArgs, and a branch in RunScenario.
// `expect` allows many arguments because its value may be several words.
constexpr Arity kArities[] = {
    {"seed", 1, 1},   {"level", 1, 1},    {"target", 2, 3}, {"board", 0, 0},  {"swap", 3, 3},
    {"boost", 1, 1},  {"tap", 2, 2},      {"press", 2, 4},  {"lift", 2, 4},   {"pause", 0, 0},
    {"resume", 0, 0}, {"continue", 0, 0}, {"run", 0, 0},    {"frames", 1, 1}, {"seconds", 1, 1},
    {"print", 0, 0},  {"expect", 2, 1000}};

std::string At(int line) {
  return "line " + std::to_string(line) + ": ";
}

// Checks a command's arguments; empty when fine.
std::string CheckArgs(const Command& c) {
  // ParseScenario compares the argument count with kArities before calling this, so the required
  // arguments can be indexed directly. In turn, RunScenario dereferences the parsed numbers, goals
  // and directions without testing them, so a check loosened here must be added there.
  const auto& a = c.args;
  // Gives the error text, or an empty string when the argument is a whole number within the
  // bounds, both ends included.
  const auto needInt = [&](std::size_t i, long long lo, long long hi) -> std::string {
    const auto v = Integer(a[i]);
    if (!v || *v < lo || *v > hi)
      return "\"" + a[i] + "\" is not a whole number from " + std::to_string(lo) + " to " +
             std::to_string(hi);
    return "";
  };
  // The upper bound is the largest signed 64-bit value, so the later cast to an unsigned seed
  // keeps the number as written.
  if (c.name == "seed") return needInt(0, 0, 0x7fffffffffffffffLL);
  if (c.name == "target") {
    if (!TargetFromName(a[0]))
      return "\"" + a[0] + "\" is not a goal (SCORE, COLLECT, INGREDIENT, BLOCKS)";
    if (auto e = needInt(1, 0, kMaxGoalCount); !e.empty()) return e;
    // The third argument depends on the goal: "COLLECT 20 3" names a colour from 0 to 9,
    // INGREDIENT must name 1 or 2, and SCORE and BLOCKS refuse one.
    if (a[0] == "COLLECT" && a.size() != 3) return "COLLECT needs its colour";
    if (a[0] == "INGREDIENT" && (a.size() != 3 || (a[2] != "1" && a[2] != "2")))
      return "INGREDIENT needs the ingredient, 1 or 2";
    if (a.size() == 3 && a[0] == "COLLECT") return needInt(2, 0, 9);
    if (a.size() == 3 && (a[0] == "SCORE" || a[0] == "BLOCKS")) return a[0] + " takes no colour";
    return "";
  }
  if (c.name == "swap") {
    // A coarse bound only, as the size of the level is not known while parsing. The session can
    // still refuse the cell when the command runs.
    if (auto e = needInt(0, 0, 99); !e.empty()) return e;
    if (auto e = needInt(1, 0, 99); !e.empty()) return e;
    if (!DirectionFromName(a[2])) return "\"" + a[2] + "\" is not left, right, up or down";
    return "";
  }
  if (c.name == "tap") {
    if (auto e = needInt(0, 0, 99); !e.empty()) return e;
    return needInt(1, 0, 99);
  }
  if (c.name == "press" || c.name == "lift") {
    // The arity table allows 2 to 4 arguments, which would let through a horizontal offset without
    // its vertical one.
    if (a.size() == 3) return c.name + " takes the cell and no offset or both offsets";
    if (auto e = needInt(0, 0, 99); !e.empty()) return e;
    if (auto e = needInt(1, 0, 99); !e.empty()) return e;
    for (std::size_t i = 2; i < a.size(); ++i)
      if (const auto d = Number(a[i]); !d || *d < -100 || *d > 100)
        return "\"" + a[i] + "\" is not an offset in world units (-100 to 100)";
    return "";
  }
  if (c.name == "frames") return needInt(0, 0, 1000000);
  if (c.name == "seconds") {
    const auto t = Number(a[0]);
    if (!t || *t < 0 || *t > 100000) return "\"" + a[0] + "\" is not a number of seconds";
    return "";
  }
  // JSON pointers begin with a slash; checking it here reports a malformed scenario before
  // anything runs, not a failed expectation halfway through.
  if (c.name == "expect" && (a[0].empty() || a[0][0] != '/'))
    return "\"" + a[0] +
           "\" is not a path into the state (like /score or /targets/0/countCollected)";
  return "";
}

// The expected value: JSON when it reads as JSON, otherwise the text itself.
nlohmann::json ExpectedValue(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
  // Parsing with exceptions off marks bad JSON as discarded. So 100 becomes a number, while a row
  // such as 1 2 3 is not one JSON value and stays text. To match a state string that itself reads
  // as JSON, quote it: "5" gives the string, a bare 5 the number.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json(text) : parsed;
}

// The state with each row of "board", "cells" and "layers" split into its tokens as well, so
// that an expectation can name one cell: /board/ROW/COL.
nlohmann::json SplitRows(nlohmann::json state) {
  for (const char* key : {"board", "cells", "layers"}) {
    nlohmann::json rows = nlohmann::json::array();
    // The row "1 2 3" becomes ["1","2","3"], so /board/0/2 finds "3". The joined form is gone
    // after this; Actual puts it together again.
    for (const auto& row : state[key]) rows.push_back(Words(row.get<std::string>()));
    state[key] = rows;
  }
  return state;
}

// "/board/3" names a whole row: compare it as the printed text.
nlohmann::json Actual(const nlohmann::json& value) {
  // Only a list that starts with a string is treated as a row. Single values, and /board as a
  // whole, which is a list of lists, pass through unchanged.
  if (!value.is_array() || value.empty() || !value[0].is_string()) return value;
  std::string row;
  // Joined with single spaces, as ExpectedValue joins its words, so the spacing of either side
  // does not affect the comparison.
  for (const auto& token : value) row += (row.empty() ? "" : " ") + token.get<std::string>();
  return row;
}

}  // namespace

// Reads the text line by line and stops at the first error, which carries its line number.
// Commands read before the error stay in the result, so callers must test `error` first, as
// RunScenario does. Every line is therefore checked before the first command runs.
ParsedScenario ParseScenario(const std::string& text) {
  ParsedScenario result;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // While set, this points into result.commands. Adding a command could move the elements and
  // leave it dangling, which is why every line inside a block ends in `continue` before the
  // push_back below.
  Command* block = nullptr;
  bool levelSeen = false;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::vector<std::string> words = Words(StripComment(raw));
    if (block) {
      // Only a line with the single word "end" closes the board. Blank and comment lines are
      // skipped and do not count as rows; anything else is stored as a row, even a command name,
      // and its tokens are not checked until the scenario runs.
      if (words.size() == 1 && words[0] == "end") {
        block = nullptr;
      } else if (!words.empty()) {
        std::string row;
        for (const auto& w : words) row += (row.empty() ? "" : " ") + w;
        block->rows.push_back(row);
      }
      continue;
    }
    if (words.empty()) continue;
    Command c;
    c.line = lineNo;
    c.name = words[0];
    c.args.assign(words.begin() + 1, words.end());
    const Arity* arity = nullptr;
    for (const Arity& a : kArities)
      if (c.name == a.name) arity = &a;
    if (!arity) {
      result.error = At(lineNo) + "unknown command \"" + c.name + "\"";
      return result;
    }
    if (c.args.size() < arity->min || c.args.size() > arity->max) {
      result.error = At(lineNo) + c.name + " takes " + std::to_string(arity->min) +
                     (arity->max != arity->min ? " or more" : "") + " argument(s), got " +
                     std::to_string(c.args.size());
      return result;
    }
    if (const std::string e = CheckArgs(c); !e.empty()) {
      result.error = At(lineNo) + e;
      return result;
    }
    // The seed and the goals are handed over in the LoadLevel call, so setting them after it would
    // have no effect.
    const bool setup = c.name == "seed" || c.name == "target";
    if (setup && levelSeen) {
      result.error = At(lineNo) + c.name + " must come before level";
      return result;
    }
    if (c.name == "level") {
      if (levelSeen) {
        result.error = At(lineNo) + "a scenario plays one level";
        return result;
      }
      levelSeen = true;
    } else if (!setup && !levelSeen) {
      result.error = At(lineNo) + c.name + " needs a level first";
      return result;
    }
    result.commands.push_back(std::move(c));
    // `c` has been moved from, so the name has to be read from the stored copy, which is also the
    // one that must receive the rows.
    if (result.commands.back().name == "board") block = &result.commands.back();
  }
  if (block) {
    // Reported at the line that opened the board, since a forgotten "end" takes in all the lines
    // after it.
    result.error = At(block->line) + "board has no end";
    return result;
  }
  if (!levelSeen) result.error = "line " + std::to_string(lineNo) + ": the scenario names no level";
  return result;
}

// Runs the commands in order on one session and stops at the first failure. The status tells a
// refused command (kMalformed) from a board that did not settle (kRunTimedOut) and a wrong value
// (kExpectationFailed). Whatever was printed before the failure stays in `out`.
int RunScenario(const ParsedScenario& scenario, const std::filesystem::path& folder,
                std::ostream& out, std::ostream& err) {
  if (!scenario.error.empty()) {
    err << scenario.error << "\n";
    return kMalformed;
  }
  Session session;
  uint64_t seed = 1;
  std::vector<GoalSpec> goals;
  bool goalsGiven = false;
  std::string error;
  for (const Command& c : scenario.commands) {
    const auto& a = c.args;
    // Prints whatever `error` holds at that moment, so the text must be set before this is called.
    const auto fail = [&](int status) {
      err << At(c.line) << error << "\n";
      return status;
    };
    if (c.name == "seed") {
      seed = static_cast<uint64_t>(*Integer(a[0]));
    } else if (c.name == "target") {
      GoalSpec g;
      g.type = *TargetFromName(a[0]);
      g.count = static_cast<int>(*Integer(a[1]));
      g.which = a.size() == 3 ? static_cast<int>(*Integer(a[2])) : 0;
      goals.push_back(g);
      goalsGiven = true;
    } else if (c.name == "level") {
      // "Levels/3" names a shipped level, while "Levels/3.txt" or "my.txt" is a file looked up
      // from the scenario's folder. 7 is the length of "Levels/"; the size check refuses the bare
      // prefix, which would otherwise pass the digit test.
      const bool resource = a[0].starts_with("Levels/") &&
                            a[0].find_first_not_of("0123456789", 7) == std::string::npos &&
                            a[0].size() > 7;
      const std::string name = resource ? a[0] : (folder / a[0]).string();
      if (!session.LoadLevel(name, !resource, goalsGiven ? &goals : nullptr, seed, error))
        return fail(kMalformed);
    } else if (c.name == "board") {
      // All tokens are parsed before the board is placed, so a bad one stops the scenario with the
      // board untouched.
      std::vector<std::vector<PieceToken>> layout;
      for (const std::string& row : c.rows) {
        std::vector<PieceToken> tokens;
        for (const std::string& w : Words(row)) {
          auto t = ParsePieceToken(w, error);
          if (!t) return fail(kMalformed);
          tokens.push_back(*t);
        }
        layout.push_back(std::move(tokens));
      }
      if (!session.PlaceBoard(layout, error)) return fail(kMalformed);
    } else if (c.name == "swap") {
      if (!session.Swap(static_cast<int>(*Integer(a[0])), static_cast<int>(*Integer(a[1])),
                        *DirectionFromName(a[2]), error))
        return fail(kMalformed);
    } else if (c.name == "boost") {
      if (!session.ArmBoost(a[0], error)) return fail(kMalformed);
    } else if (c.name == "tap") {
      if (!session.Tap(static_cast<int>(*Integer(a[0])), static_cast<int>(*Integer(a[1])), error))
        return fail(kMalformed);
    } else if (c.name == "press" || c.name == "lift") {
      // CheckArgs has ruled out three arguments, so there are either both offsets or none.
      const float dx = a.size() == 4 ? static_cast<float>(*Number(a[2])) : 0.f;
      const float dy = a.size() == 4 ? static_cast<float>(*Number(a[3])) : 0.f;
      if (!session.Finger(c.name == "press", static_cast<int>(*Integer(a[0])),
                          static_cast<int>(*Integer(a[1])), dx, dy, error))
        return fail(kMalformed);
    } else if (c.name == "pause" || c.name == "resume" || c.name == "continue") {
      if (!session.PopupButton(c.name, error)) return fail(kMalformed);
    } else if (c.name == "run") {
      if (!session.RunUntilQuiet()) {
        error = "the board did not come to rest within " +
                std::to_string(static_cast<int>(kRunLimitSeconds)) + " s of game time (status " +
                std::string(GameStateName(session.level().gameStatus())) + ")";
        return fail(kRunTimedOut);
      }
    } else if (c.name == "frames") {
      session.Frames(static_cast<int>(*Integer(a[0])));
    } else if (c.name == "seconds") {
      session.Seconds(static_cast<float>(*Number(a[0])));
    } else if (c.name == "print") {
      out << session.StateJson() << "\n";
    } else if (c.name == "expect") {
      // The state is taken afresh for each expectation from the same JSON that `print` writes, so
      // paths can be read off the printed output.
      const nlohmann::json state = SplitRows(nlohmann::json::parse(session.StateJson()));
      const nlohmann::json expected = ExpectedValue(a);
      // Points into `state`, which must live as long as it is used. As `state` is const, at()
      // throws for a missing key or index instead of adding one, and a path that is not a valid
      // pointer lands in the same catch.
      const nlohmann::json* actual = nullptr;
      try {
        actual = &state.at(nlohmann::json::json_pointer(a[0]));
      } catch (const nlohmann::json::exception&) {
        error = "the state has no " + a[0];
        return fail(kExpectationFailed);
      }
      const nlohmann::json got = Actual(*actual);
      if (got != expected) {
        error = a[0] + " is " + got.dump() + ", expected " + expected.dump();
        return fail(kExpectationFailed);
      }
    }
  }
  return kScenarioOk;
}

int RunScenarioFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    err << "cannot read scenario " << file.string() << "\n";
    return kMalformed;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Level files are looked up from the folder of the scenario, not from the working directory, so
  // a scenario runs the same from anywhere.
  return RunScenario(ParseScenario(text.str()), file.parent_path(), out, err);
}

}  // namespace sim

}  // namespace prismdrop
