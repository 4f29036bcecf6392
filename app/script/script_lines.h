// The lines of a player script for the scripted client (`prismdrop --offscreen --script FILE`):
// reading one line into a command and checking its arguments before anything runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace prismdrop::script {

// Exit statuses of a script run.
enum ExitCode : int {
  kScriptPassed = 0,       // ran to its end with every expectation met
  kExpectationFailed = 1,  // an expectation failed (or a step could not be done)
  kMalformedScript = 2,    // a line is not a command of the script language
  kUntilTimedOut = 3,      // an `until` (or a `bot` level) did not end in time
};

struct ScriptLine {
  int number = 0;                  // 1-based line number in the script
  std::string verb;                // "tap", "swap", "key", ...
  std::vector<std::string> words;  // the arguments, split at spaces
  std::string value;               // expect / until: the VALUE text (may hold spaces)
  float seconds = 0.f;             // wait / until / hold: the time (until: default 30 s)
  int count = 0;                   // frames: N; tap level: N; swap: ROW
};

// Reads one line. Blank and comment-only lines give nothing and no error; a malformed line gives
// nothing and sets `error` to a reason naming the line.
std::optional<ScriptLine> ParseScriptLine(const std::string& text, int number, std::string* error);

// Reads a whole script; false with `error` (naming the first malformed line).
bool ParseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

// The key names the game reads ("back" is the phone's Back key, Escape on a keyboard).
bool IsKeyName(const std::string& name);

}  // namespace prismdrop::script
