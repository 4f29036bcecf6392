// Scenario files: one command per line driving a simulated level (format in README.md).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace prismdrop {

namespace sim {

// Exit statuses of a scenario run.
inline constexpr int kScenarioOk = 0;
inline constexpr int kExpectationFailed = 1;
inline constexpr int kMalformed = 2;
inline constexpr int kRunTimedOut = 3;

struct Command {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> rows;  // the rows of a board ... end block
};

struct ParsedScenario {
  std::vector<Command> commands;
  std::string error;  // "line N: ..." when malformed
};

ParsedScenario ParseScenario(const std::string& text);

// Runs a scenario; `print` lines go to `out`, errors (naming their line) to `err`. Paths are
// relative to `folder`.
int RunScenario(const ParsedScenario& scenario, const std::filesystem::path& folder,
                std::ostream& out, std::ostream& err);
int RunScenarioFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace sim

}  // namespace prismdrop
