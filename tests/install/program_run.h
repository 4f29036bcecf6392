// Running an installed program as a user would: its own environment, its own working folder,
// everything it prints collected, and a time limit so a hung program fails the test.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace prismdrop::install_testing {

struct ProgramRun {
  int exitCode = -1;   // the exit code; -1 when killed by a signal or by the time limit
  std::string output;  // stdout and stderr, interleaved as written
};

// Runs `argv` (argv[0] a path) with exactly `environment` ("NAME=value" entries) in `workingDir`.
// A program that serves until stopped gets SIGTERM once it has written `stopAfter`.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment,
                      const std::filesystem::path& workingDir,
                      std::chrono::seconds limit = std::chrono::seconds(60),
                      const std::string& stopAfter = "");

// The same with this process's environment and working folder, for system tools (dpkg-deb).
ProgramRun RunTool(const std::vector<std::string>& argv);

}  // namespace prismdrop::install_testing
