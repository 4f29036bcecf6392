// Running player scripts: each command through the game's own input and frame loop.
#include "app/script/script_runner.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "app/game_server_connection.h"
#include "app/script/script_state.h"
#include "app/script/script_targets.h"
#include "board/square.h"
#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics.h"
#include "level/autoplay_policy.h"
#include "level/level_manager.h"
#include "net/server_api.h"

namespace prismdrop::script {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// `bot` gives a level up after this much game time.
constexpr float kBotLimitSeconds = 1800.f;

// Rounds to the nearest frame: 0.5 s is 30 frames, while 0.005 s comes to 0.3 and so to none.
int FramesFor(float seconds) {
  return static_cast<int>(seconds / kFrame + 0.5f);
}

// Expects a name that IsKeyName accepted. Whatever the table lacks is taken as one letter or digit
// and found by its distance from the first: "c" is A + 2, "7" is Alpha0 + 7. That needs the
// letters and the digits to be consecutive in KeyCode.
engine::KeyCode KeyFor(const std::string& name) {
  using engine::KeyCode;
  static const std::pair<const char*, KeyCode> kNamed[] = {
      {"back", KeyCode::Escape},   {"escape", KeyCode::Escape}, {"space", KeyCode::Space},
      {"return", KeyCode::Return}, {"enter", KeyCode::Return},  {"backspace", KeyCode::Backspace},
      {"tab", KeyCode::Tab},       {"left", KeyCode::Left},     {"right", KeyCode::Right},
      {"up", KeyCode::Up},         {"down", KeyCode::Down},     {"f1", KeyCode::F1},
      {"f2", KeyCode::F2},         {"f3", KeyCode::F3},         {"f4", KeyCode::F4}};
  for (const auto& [n, key] : kNamed)
    if (name == n) return key;
  const char c = name[0];
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
}

// The expected value of an `expect` or `until`: JSON when it reads as JSON, text otherwise.
nlohmann::ordered_json ExpectedValue(const std::string& text) {
  // The false turns parse exceptions off, so text that is not JSON comes back discarded. `3`
  // becomes a number, while `"3"` and Playing become strings.
  auto value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded()) return text;
  return value;
}

// The value at `path` in `state`, or nothing (a path that names no value).
std::optional<nlohmann::ordered_json> ValueAt(const nlohmann::ordered_json& state,
                                              const std::string& path) {
  // The library's exceptions for a pointer it cannot parse or follow count as absent, just like a
  // missing key, so `until` can go on waiting for a path that does not exist yet.
  try {
    const nlohmann::ordered_json::json_pointer pointer(path);
    if (!state.contains(pointer)) return std::nullopt;
    return state.at(pointer);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

bool NeedsButtons(const std::string& path) {
  return path.starts_with("/buttons");
}

LevelManager* Level() {
  return LevelManager::THIS.get();
}

bool BoardQuiet(const LevelManager& lm) {
  return lm.gameStatus() == GameState::Playing && !lm.DragBlocked() && !lm.ingredientFly() &&
         lm.IsAllItemsFallDown() && lm.IsAllDestoyFinished();
}

// The bot plays on while the level is played or moves on by itself; it stops once the level is
// won or lost, waits on the offer to continue, is paused, or the player has left it.
bool LevelEnded(const LevelManager& lm) {
  // Lists the states that keep the bot going, so a GameState not named here, including one added
  // later, ends its run.
  const GameState s = lm.gameStatus();
  return s != GameState::Playing && s != GameState::PrepareGame && s != GameState::WaitForPopup &&
         s != GameState::RegenLevel && s != GameState::PreWinAnimations;
}

std::optional<engine::Vector2> ScreenOfWorld(engine::Vector3 world) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return std::nullopt;
  const engine::Vector3 p = camera->WorldToScreenPoint(world);
  return engine::Vector2{p.x, p.y};
}

// The cell at (row, col) of the board being played, or nullptr.
const Square* PlayedCell(int row, int col) {
  const LevelManager* lm = Level();
  // GetSquare takes the column first, the reverse of the script's ROW COL. Swap also relies on a
  // non-null result to mean that Level() is not null.
  return lm && lm->gameStatus() != GameState::Map ? lm->GetSquare(col, row, false) : nullptr;
}

std::string NoCell(int row, int col) {
  return "row " + std::to_string(row) + ", column " + std::to_string(col) +
         " is not a cell of a board being played";
}

}  // namespace

ScriptRunner::ScriptRunner(GameServerConnection& server, std::ostream& out)
    : server_(server), out_(out) {}

nlohmann::ordered_json ScriptRunner::State(bool withButtons) const {
  StateExtras extras;
  // A server that is not embedded is reported as up without being asked.
  extras.serverUp = !server_.embedded() || server_.embeddedRunning();
  extras.record = record_;
  extras.withButtons = withButtons;
  return GameStateJson(extras);
}

void ScriptRunner::Frames(int count) {
  // A quit cuts the run short, so callers that loop on frames test for it themselves.
  for (int i = 0; i < count && !engine::Application::isQuitRequested(); ++i)
    engine::FrameLoop::RunFrame(kFrame);
}

int ScriptRunner::Fail(const ScriptLine& line, int code, const std::string& why) {
  // Keeps the reason for RunOne to fetch through failure() and hands back `code`, so a command can
  // end with return Fail(...).
  failure_ = "line " + std::to_string(line.number) + " (" + line.verb + "): " + why;
  return code;
}

void ScriptRunner::TapAt(engine::Vector2 at) {
  // Press and release are injected a frame apart, so the game runs a frame with the finger down
  // before it is lifted.
  engine::Input::InjectTouchDown(0, at);
  Frames(1);
  engine::Input::InjectTouchUp(0, at);
  Frames(1);
}

void ScriptRunner::Drag(engine::Vector2 from, engine::Vector2 to) {
  // Runs three frames, one each for press, move and release, unless the game quits. Bot adds 3 to
  // its count for each drag, so the two must change together.
  engine::Input::InjectTouchDown(0, from);
  Frames(1);
  engine::Input::InjectTouchMove(0, to);
  Frames(1);
  engine::Input::InjectTouchUp(0, to);
  Frames(1);
}

int ScriptRunner::Tap(const ScriptLine& line) {
  // CheckTap has passed only four forms, which the word count and the first word tell apart here.
  // `count` holds the row, so only the column is read again.
  if (line.words[0] == "cell" && line.words.size() == 3) {
    const Square* square = PlayedCell(line.count, std::stoi(line.words[2]));
    const auto at = square ? ScreenOfWorld(square->Position()) : std::nullopt;
    if (!at) return Fail(line, kExpectationFailed, NoCell(line.count, std::stoi(line.words[2])));
    TapAt(*at);
    return kScriptPassed;
  }
  if (line.words.size() == 2 && line.words[0] != "level") {
    TapAt({std::stof(line.words[0]), std::stof(line.words[1])});
    return kScriptPassed;
  }
  const auto target = line.words[0] == "level" && line.words.size() == 2
                          ? MapLevelTarget(line.count)
                          : FindTapTarget(line.words[0]);
  if (!target) {
    const std::string what =
        line.words.size() == 2 ? "level " + line.words[1] + " of the map" : line.words[0];
    return Fail(line, kExpectationFailed, "nothing named " + what + " is on screen");
  }
  TapAt(target->screen);
  return kScriptPassed;
}

// A finger pressed on the target, kept still for the seconds given (frames run meanwhile, so a
// long press is seen), and lifted there.
int ScriptRunner::Hold(const ScriptLine& line) {
  const auto target = FindTapTarget(line.words[0]);
  if (!target)
    return Fail(line, kExpectationFailed, "nothing named " + line.words[0] + " is on screen");
  engine::Input::InjectTouchDown(0, target->screen);
  // At least one frame passes between press and lift, so `hold NAME 0` still touches; 0.8 s is 48
  // frames. The finger stays where the target was when the line began, even if the target moves.
  Frames(std::max(1, static_cast<int>(std::lround(line.seconds / kFrame))));
  engine::Input::InjectTouchUp(0, target->screen);
  Frames(1);
  return kScriptPassed;
}

int ScriptRunner::Swap(const ScriptLine& line) {
  LevelManager* lm = Level();
  const int row = line.count;
  const int col = std::stoi(line.words[1]);
  const Square* square = PlayedCell(row, col);
  if (!square) return Fail(line, kExpectationFailed, NoCell(row, col));
  const engine::Vector3 from = square->Position();
  const auto a = ScreenOfWorld(from);
  // DirectionFromName is dereferenced unchecked because CheckSwap lets through only left, right,
  // up and down.
  const auto b =
      ScreenOfWorld(sim::NeighbourPoint(*lm, from, *sim::DirectionFromName(line.words[2])));
  if (!a || !b) return Fail(line, kExpectationFailed, "no camera shows the board");
  Drag(*a, *b);
  // Passing means that the drag was made, not that the board accepted the swap; a later `expect`
  // has to check that.
  return kScriptPassed;
}

int ScriptRunner::Key(const ScriptLine& line) {
  const engine::KeyCode key = KeyFor(line.words[0]);
  engine::Input::InjectKeyDown(key);
  Frames(1);
  engine::Input::InjectKeyUp(key);
  Frames(1);
  return kScriptPassed;
}

int ScriptRunner::Check(const ScriptLine& line) {
  const std::string& path = line.words[0];
  // One look at the state as it stands, with no frame run. Values are compared as JSON, so the
  // number 3 does not match the text "3".
  const nlohmann::ordered_json state = State(NeedsButtons(path));
  const auto found = ValueAt(state, path);
  const nlohmann::ordered_json expected = ExpectedValue(line.value);
  if (found && *found == expected) return kScriptPassed;
  return Fail(line, kExpectationFailed,
              path + " is " + (found ? found->dump() : std::string("absent")) + ", expected " +
                  expected.dump());
}

int ScriptRunner::Until(const ScriptLine& line) {
  const std::string& path = line.words[0];
  const nlohmann::ordered_json expected = ExpectedValue(line.value);
  const int limit = FramesFor(line.seconds);
  std::optional<nlohmann::ordered_json> found;
  // The state is read before the first frame, so a condition that already holds costs no time. For
  // 1 s the limit is 60 frames, which gives up to 61 reads.
  for (int i = 0; i <= limit; ++i) {
    found = ValueAt(State(NeedsButtons(path)), path);
    if (found && *found == expected) return kScriptPassed;
    // A quit ends the wait early and is reported with the timed-out status as well.
    if (engine::Application::isQuitRequested()) break;
    Frames(1);
  }
  return Fail(line, kUntilTimedOut,
              path + " was still " + (found ? found->dump() : std::string("absent")) + " after " +
                  std::to_string(line.seconds) + " s, waiting for " + expected.dump());
}

int ScriptRunner::Bot(const ScriptLine& line) {
  LevelManager* lm = Level();
  if (!lm || lm->gameStatus() == GameState::Map)
    return Fail(line, kExpectationFailed, "no level is being played");
  const int limit = FramesFor(kBotLimitSeconds);
  int frames = 0;
  while (frames < limit && !LevelEnded(*lm) && !engine::Application::isQuitRequested()) {
    if (BoardQuiet(*lm)) {
      if (const auto move = sim::ChooseMove(*lm)) {
        const engine::Vector3 from = lm->GetSquare(move->col, move->row, false)->Position();
        const auto a = ScreenOfWorld(from);
        const auto b = ScreenOfWorld(sim::NeighbourPoint(*lm, from, move->dir));
        if (!a || !b) return Fail(line, kExpectationFailed, "no camera shows the board");
        Drag(*a, *b);
        frames += 3;
        continue;
      }
    }
    Frames(1);  // the board resolves, a popup animates, or the board is reshuffled
    ++frames;
  }
  if (frames >= limit)
    return Fail(line, kUntilTimedOut,
                "the level had not ended after " +
                    std::to_string(static_cast<int>(kBotLimitSeconds)) + " s of game time");
  // Reached whether the level was won or lost, and also after a quit, so the script has to check
  // the outcome with `expect`.
  return kScriptPassed;
}

int ScriptRunner::Server(const ScriptLine& line) {
  std::string error;
  const bool ok =
      line.words[0] == "stop" ? server_.StopEmbedded(&error) : server_.RestartEmbedded(&error);
  return ok ? kScriptPassed : Fail(line, kExpectationFailed, error);
}

// The player's record as the server holds it, read with the client's own session; null when
// the call fails (the server is down, or the player never signed in).
int ScriptRunner::Record(const ScriptLine&) {
  // Cleared first so that a failed read leaves null and not the record of an earlier line.
  record_ = nullptr;
  if (!ServerApi::Instance || !ServerApi::Instance->isInit()) return kScriptPassed;
  try {
    const User::GetUserInfoReply reply = ServerApi::Instance->GetUserInfo();
    const auto& info = reply.data().info_data();
    // Made an object explicitly, so a player without stages shows {} and not null.
    nlohmann::ordered_json stars = nlohmann::ordered_json::object();
    for (const User::StageInfo& stage : reply.data().stagelist())
      stars[std::to_string(stage.stagenum())] = stage.star_count();
    record_ = {{"gems", info.coin_a()},
               {"colorBomb", info.item_a()},
               {"stripes", info.item_b()},
               {"packages", info.item_c()},
               {"stars", stars}};
  } catch (const ServerError& error) {
    // Only logged: the line still passes, and the script sees the failure as a null record.
    engine::LogWarning("SCRIPT: record: ", error.what());
  }
  return kScriptPassed;
}

// Frames are not drawn while a script runs; the screenshot draws the scene as it is now onto a
// surface of the screen's size.
int ScriptRunner::Screenshot(const ScriptLine& line) {
  engine::OffscreenDisplay display({engine::Screen::width(), engine::Screen::height()});
  bool written = false;
  if (display.renderer() != nullptr) {
    engine::Graphics::Attach(&display);
    written = engine::Graphics::SaveScreenshot(line.words[0]);
    // Detached before `display` goes out of scope at the return, so Graphics is not left with a
    // pointer to a destroyed object.
    engine::Graphics::Attach(nullptr);
  }
  if (written) return kScriptPassed;
  return Fail(line, kExpectationFailed, "cannot write the screenshot " + line.words[0]);
}

// A script replays the same frames whatever the server's speed: each frame waits for the
// answers of the calls made before it, and a line ends once the calls it caused (and the calls
// their answers make) are answered, so the next line sees what they changed.
int ScriptRunner::Run(const ScriptLine& line) {
  if (ServerApi::Instance) ServerApi::Instance->lockstep(true);
  // The code is kept while the calls are settled, so a failed line waits for its answers too.
  const int code = RunVerb(line);
  constexpr int kMostChainedCalls = 64;  // more would be a loop, not a chain
  for (int i = 0;
       i < kMostChainedCalls && ServerApi::Instance && ServerApi::Instance->callsInFlight() > 0 &&
       !engine::Application::isQuitRequested();
       ++i) {
    // One frame a round; calls still open after 64 rounds are left as they are and the line ends.
    Frames(1);
  }
  return code;
}

int ScriptRunner::RunVerb(const ScriptLine& line) {
  const std::string& v = line.verb;
  if (v == "tap") return Tap(line);
  if (v == "hold") return Hold(line);
  if (v == "swap") return Swap(line);
  if (v == "key") return Key(line);
  if (v == "frames") {
    Frames(line.count);
    return kScriptPassed;
  }
  if (v == "wait") {
    Frames(FramesFor(line.seconds));
    return kScriptPassed;
  }
  if (v == "until") return Until(line);
  if (v == "expect") return Check(line);
  if (v == "bot") return Bot(line);
  if (v == "server") return Server(line);
  if (v == "record") return Record(line);
  if (v == "screenshot") return Screenshot(line);
  if (v == "print") {
    // dump() without an indent keeps the state on one line, and std::endl flushes it, so a program
    // feeding lines through standard input can read the answer before it sends the next.
    out_ << State().dump() << std::endl;
    return kScriptPassed;
  }
  // For a parsed line, reached only by a verb that CheckArguments accepts and this list lacks.
  return Fail(line, kMalformedScript, "unknown command");
}

namespace {

int RunOne(ScriptRunner& runner, const ScriptLine& line, std::string* failure) {
  // Tested before the line and not after it, so a quit during the last line does not by itself
  // fail the script.
  if (engine::Application::isQuitRequested()) {
    *failure = "line " + std::to_string(line.number) + ": the game had quit before it";
    return kExpectationFailed;
  }
  const int code = runner.Run(line);
  if (code != kScriptPassed) *failure = runner.failure();
  return code;
}

}  // namespace

int RunScript(ScriptRunner& runner, const std::vector<ScriptLine>& lines, std::string* failure) {
  for (const ScriptLine& line : lines) {
    // The first code other than passed ends the run and becomes the script's status; later lines
    // do not run. An empty script passes.
    if (const int code = RunOne(runner, line, failure); code != kScriptPassed) return code;
  }
  return kScriptPassed;
}

int RunScriptStream(ScriptRunner& runner, std::istream& in, std::string* failure) {
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    std::string error;
    // Each line is parsed just before it runs, so a malformed one is found only after those above
    // it have taken effect, unlike with ParseScript, which reads the whole text first. Blank lines
    // count towards the number too.
    const auto line = ParseScriptLine(text, ++number, &error);
    if (!error.empty()) {
      *failure = error;
      return kMalformedScript;
    }
    if (!line) continue;
    if (const int code = RunOne(runner, *line, failure); code != kScriptPassed) return code;
  }
  return kScriptPassed;
}

}  // namespace prismdrop::script
