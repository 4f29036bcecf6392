// Runs a player script on the real game: every line is a player action (a tap, a drag, a key)
// given through the touch and key input, a wait in game time, a check of the game's state, or a
// step outside the game (stopping and starting the embedded server). Frames advance on the fixed
// 1/60 s clock of the offscreen run.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/script/script_lines.h"
#include "engine/core/vector.h"

namespace prismdrop {
class GameServerConnection;
}

namespace prismdrop::script {

class ScriptRunner {
 public:
  // `server` is the run's game server connection (for `server` and `record`); `out` receives
  // the `print` lines.
  ScriptRunner(GameServerConnection& server, std::ostream& out);

  // Runs one line. Returns kScriptPassed to go on, or the exit status the script ends with;
  // failure() then says why (naming the line).
  int Run(const ScriptLine& line);
  const std::string& failure() const { return failure_; }

  // The state now, as `print` writes it.
  nlohmann::ordered_json State(bool withButtons = true) const;

 private:
  int RunVerb(const ScriptLine& line);
  void Frames(int count);
  int Fail(const ScriptLine& line, int code, const std::string& why);
  int Tap(const ScriptLine& line);
  int Hold(const ScriptLine& line);
  int Swap(const ScriptLine& line);
  int Key(const ScriptLine& line);
  int Check(const ScriptLine& line);
  int Until(const ScriptLine& line);
  int Bot(const ScriptLine& line);
  int Server(const ScriptLine& line);
  int Record(const ScriptLine& line);
  int Screenshot(const ScriptLine& line);
  // A finger pressed at `from`, moved to `to` and lifted there, a frame for each.
  void Drag(engine::Vector2 from, engine::Vector2 to);
  void TapAt(engine::Vector2 at);

  GameServerConnection& server_;
  std::ostream& out_;
  std::optional<nlohmann::ordered_json> record_;  // the last `record`
  std::string failure_;
};

// Runs every line of a parsed script; the exit status and, on failure, the reason in `failure`.
int RunScript(ScriptRunner& runner, const std::vector<ScriptLine>& lines, std::string* failure);
// Reads lines from `in` as they come (a program may write them one by one and read each `print`
// as it is written) and runs each at once; a malformed line ends the run with kMalformedScript.
int RunScriptStream(ScriptRunner& runner, std::istream& in, std::string* failure);

}  // namespace prismdrop::script
