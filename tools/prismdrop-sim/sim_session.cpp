// The simulated level: engine set-up, level preparation, touch-driven moves and the state line.
#include "tools/prismdrop-sim/sim_session.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board/item.h"
#include "board/square.h"
#include "common/boost_type.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/core/settings.h"
#include "engine/graphics/camera.h"
#include "level/board_view_camera.h"
#include "level/level_checks.h"
#include "level/level_components.h"
#include "level/level_file.h"

namespace prismdrop {

namespace sim {

namespace {

// Statuses that move on by themselves: a run waits for them to end.
bool MovesOnByItself(GameState s) {
  // Statuses left out, such as Pause and PreFailed, stay until something like PopupButton changes
  // them, so waiting for them to end would only use up the time limit.
  return s == GameState::WaitForPopup || s == GameState::RegenLevel ||
         s == GameState::PreWinAnimations || s == GameState::Playing;
}

// Game time a level may take to be built, filled and slid in before it counts as broken.
constexpr float kPrepareLimitSeconds = 30.f;

}  // namespace

// For COLLECT, a `which` of 2 gives the icon items/Item2 and colour 2. For INGREDIENT it picks
// only the icon and the colour keeps its default; SCORE and BLOCKS ignore it.
TargetRecord GoalRecord(const GoalSpec& g) {
  TargetRecord r;
  r.type = g.type;
  r.targetCount = g.count;
  switch (g.type) {
    case Target::SCORE:
      r.icon = "icons/target_score";
      break;
    case Target::COLLECT:
      r.icon = "items/Item" + std::to_string(g.which);
      r.color = g.which;
      break;
    case Target::INGREDIENT:
      r.icon = "items/ingredient" + std::to_string(g.which);
      break;
    case Target::BLOCKS:
      r.icon = "blocks/block";
      break;
  }
  return r;
}

// The frame length must be above zero, since Prepare, RunUntilQuiet and Seconds divide by it to
// turn time into a number of frames.
Session::Session(float frame) : frame_(frame) {}
Session::~Session() {
  // lm_ is a borrowed pointer, cleared before the world goes so that it never outlives it.
  lm_ = nullptr;
  world_.reset();
}

// Turns the name into a LevelSource holding either the file's text or a level number, and leaves
// the rest to Prepare. A level file has no goals of its own here, so with `goals` null it is
// played with an empty target list.
bool Session::LoadLevel(const std::string& name, bool isPath, const std::vector<GoalSpec>* goals,
                        uint64_t seed, std::string& error) {
  LevelSource source;
  source.name = name;
  if (isPath) {
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) {
      error = "cannot read level file " + name;
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file still sets `text`, so Prepare goes on treating the source as a text and not as
    // a numbered level.
    source.text = text.str();
  } else {
    const std::string prefix = "Levels/";
    const auto n =
        name.starts_with(prefix) ? LevelNumberFromDigits(name.substr(prefix.size())) : std::nullopt;
    if (!n) {
      error = "level \"" + name + "\" is neither Levels/<number> nor a level file";
      return false;
    }
    source.number = *n;
  }
  // Null keeps the goals of a numbered level, while a pointer to an empty list replaces them with
  // none; emplace makes that empty list count as given.
  if (goals) {
    source.goals.emplace();
    for (const GoalSpec& g : *goals) source.goals->push_back(GoalRecord(g));
  }
  return Prepare(source, seed, error);
}

bool Session::LoadLevelText(const std::string& text, const std::vector<TargetRecord>& goals,
                            uint64_t seed, std::string& error) {
  LevelSource source;
  source.name = "text";
  source.text = text;
  source.goals = goals;
  // Makes Prepare pass these goals to CheckLoadedLevel. LoadLevel leaves the flag false, so its
  // goals are applied without being checked.
  source.goalsAreTheLevels = true;
  return Prepare(source, seed, error);
}

bool Session::StartEngine(uint64_t seed, std::string& error) {
  lm_ = nullptr;
  // The old world is destroyed first; assigning straight from make_unique would build the new one
  // while the old one still existed.
  world_.reset();
  world_ = std::make_unique<engine::testing::TestWorld>(seed);
  // The static initialiser runs once per process, so later sessions and reloads do not register
  // the components again. It has to come before the level manager's prefab is instantiated.
  static const bool registered = [] {
    RegisterLevelComponents(engine::ComponentRegistry::Instance());
    return true;
  }();
  (void)registered;
  // FitCamera and DragFinger both work through the main camera; without one, a drag returns false.
  engine::GameObject* cameraObj = engine::GameObject::Create("Main Camera");
  cameraObj->tag("MainCamera");
  cameraObj->AddComponent<engine::Camera>();
  engine::GameObject* obj = engine::Instantiate("Prefabs/Board/level_manager");
  lm_ = obj ? obj->GetComponent<LevelManager>() : nullptr;
  if (!lm_) {
    error = "the level engine template Prefabs/Board/level_manager could not be made";
    return false;
  }
  return true;
}

// The order matters: start the engine, read the level, check it, replace its goals, then run
// frames until the player could move.
bool Session::Prepare(const LevelSource& source, uint64_t seed, std::string& error) {
  if (!StartEngine(seed, error)) return false;
  const std::string& name = source.name;
  // Stored before the status change below, because a numbered level above 0 has no load call of
  // its own here: entering PrepareGame is what reads it.
  engine::Settings::SetInt("OpenLevel", source.number);
  lm_->gameStatus(GameState::PrepareGame);
  // A stored level 0 means level 1 to the game; the showcase level 0 is read directly.
  if (source.text) {
    // The text replaces whatever the status change loaded, and that level's goals are dropped so
    // they do not mix with the text's.
    lm_->ProcessGameDataFromString(*source.text);
    lm_->targetObject.clear();
  } else if (source.number == 0) {
    lm_->LoadDataFromLocal(0);
  }
  // A level text is checked as the game checks a shipped level; goals a scenario made up are its
  // own and left out (a shipped level was checked with its target list as it was read).
  if (lm_->levelLoaded && source.text)
    lm_->CheckLoadedLevel(source.goalsAreTheLevels ? &*source.goals : nullptr);
  // Tested after CheckLoadedLevel, so a level that was read but then refused by the checks also
  // ends here with its reason.
  if (!lm_->levelLoaded) {
    error = "level " + name + " did not load: " + lm_->loadError();
    return false;
  }
  lm_->TargetBlocks(CountTargetBlocks(lm_->levelSquaresFile));
  if (lm_->squaresArray.size() != static_cast<std::size_t>(lm_->maxCols * lm_->maxRows))
    lm_->squaresArray.assign(static_cast<std::size_t>(lm_->maxCols * lm_->maxRows), SquareRef{});
  // Replaced only after the checks, so goals from a scenario cannot make the level itself be
  // refused.
  if (source.goals) {
    lm_->targetObject.clear();
    for (const TargetRecord& r : *source.goals)
      lm_->targetObject.push_back(TargetObject::FromRecord(r));
  }
  lm_->gameStatus(GameState::WaitForPopup);
  // About 1800 frames at 1/60 s, or 300 at 0.1 s.
  const int limit = static_cast<int>(kPrepareLimitSeconds / frame_);
  for (int i = 0; i < limit; ++i) {
    if (lm_->gameStatus() == GameState::Playing && !lm_->DragBlocked()) break;
    world_->RunFrames(1, frame_);
  }
  // Tested again because the last frame allowed may be the one that made the level ready.
  if (lm_->gameStatus() != GameState::Playing || lm_->DragBlocked()) {
    error = "level " + name + " did not reach Playing (status " +
            std::string(GameStateName(lm_->gameStatus())) + ")";
    return false;
  }
  FitCamera();
  lastStatus_ = lm_->gameStatus();
  return true;
}

void Session::FitCamera() {
  if (engine::Camera* cam = engine::Camera::main()) FitCameraToBoard(*cam, *lm_, 0.6f);
}

bool Session::PlaceBoard(const std::vector<std::vector<PieceToken>>& layout, std::string& error) {
  // The qualifier selects the free function; the plain name would find this member. When the
  // layout is refused, no frame runs.
  if (!prismdrop::PlaceBoard(*lm_, layout, error)) return false;
  world_->RunFrames(1, frame_);
  FinishPlacement(*lm_);
  return true;
}

// A missing square gives the origin, which looks like a real position, so Swap, Tap and Finger
// call CellCheck first.
engine::Vector3 Session::CellWorld(int col, int row) const {
  const Square* s = lm_->GetSquare(col, row, false);
  return s ? s->Position() : engine::Vector3{};
}

bool Session::CellCheck(int col, int row, std::string& error) const {
  if (!lm_->GetSquare(col, row, false)) {
    error = "(" + std::to_string(col) + ", " + std::to_string(row) + ") is not a cell of the board";
    return false;
  }
  return true;
}

// True means that the finger gesture was made, not that the level accepted the swap.
bool Session::Swap(int col, int row, Direction dir, std::string& error) {
  if (!CellCheck(col, row, error)) return false;
  const engine::Vector3 from = CellWorld(col, row);
  return DragFinger(*world_, from, NeighbourPoint(*lm_, from, dir), frame_);
}

// Press, move and lift each get their own frame, so the game's input code sees them as separate
// steps of one drag.
bool DragFinger(engine::testing::TestWorld& world, engine::Vector3 from, engine::Vector3 to,
                float frame) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  world.TouchDownAtWorld(from);
  world.RunFrames(1, frame);
  // TouchMove takes screen coordinates, unlike the press and the lift, which take world points.
  const engine::Vector3 screen = cam->WorldToScreenPoint(to);
  world.TouchMove({screen.x, screen.y});
  world.RunFrames(1, frame);
  world.TouchUpAtWorld(to);
  world.RunFrames(1, frame);
  return true;
}

// True means the name is a boost usable during play. Nothing is armed if the board is busy at that
// moment, and that is not reported as an error.
bool Session::ArmBoost(const std::string& name, std::string& error) {
  BoostType type = BoostType::None;
  for (int i = 0; i < kBoostTypeCount; ++i)
    if (BoostTypeName(static_cast<BoostType>(i)) == name) type = static_cast<BoostType>(i);
  if (type == BoostType::None) {
    error = "\"" + name + "\" is not a boost (ExtraMoves, ExtraTime, Bomb, Hand, Random_color)";
    return false;
  }
  if (IsCountedBoost(type)) {
    error = "\"" + name + "\" is a pre-level boost, not one armed during play";
    return false;
  }
  // As the in-level icon does: only while playing or on the map, and not while the board is busy.
  const GameState s = lm_->gameStatus();
  if ((s == GameState::Playing || s == GameState::Map) && !lm_->DragBlocked())
    lm_->ActivatedBoost(type);
  return true;
}

bool Session::Tap(int col, int row, std::string& error) {
  if (!CellCheck(col, row, error)) return false;
  world_->TapAtWorld(CellWorld(col, row));
  return true;
}

// The cell must exist even when the offset moves the point off it. Since down and up are separate
// calls, frames can be run between them to hold the finger in place.
bool Session::Finger(bool down, int col, int row, float dx, float dy, std::string& error) {
  if (!CellCheck(col, row, error)) return false;
  const engine::Vector3 at = CellWorld(col, row) + engine::Vector3{dx, dy, 0.f};
  if (down)
    world_->TouchDownAtWorld(at);
  else
    world_->TouchUpAtWorld(at);
  world_->RunFrames(1, frame_);
  return true;
}

bool Session::PopupButton(const std::string& name, std::string& error) {
  const GameState s = lm_->gameStatus();
  const GameState needed = name == "pause"    ? GameState::Playing
                           : name == "resume" ? GameState::Pause
                                              : GameState::PreFailed;
  if (s != needed) {
    error = name + " needs the status " + std::string(GameStateName(needed)) + ", not " +
            std::string(GameStateName(s));
    return false;
  }
  // The extra limit is added before the status returns to Playing, so play resumes with it already
  // counted.
  if (name == "continue") lm_->AddLimit(lm_->ExtraFailedMoves, lm_->ExtraFailedSecs);
  lm_->gameStatus(name == "pause" ? GameState::Pause : GameState::Playing);
  world_->RunFrames(1, frame_);
  return true;
}

bool Session::IsQuiet() {
  const GameState s = lm_->gameStatus();
  if (s == GameState::Playing)
    return !lm_->DragBlocked() && !lm_->ingredientFly() && !lm_->endCheckPending() &&
           lm_->IsAllItemsFallDown() && lm_->IsAllDestoyFinished();
  // Outside Playing, the status must also be the one noted before the last frame, so a status just
  // entered gets at least one frame to act before the board counts as quiet.
  return !MovesOnByItself(s) && s == lastStatus_;
}

bool Session::RunUntilQuiet(float limitSeconds) {
  const int limit = static_cast<int>(limitSeconds / frame_);
  for (int i = 0; i < limit; ++i) {
    if (IsQuiet()) return true;
    // Noted before the frame so that IsQuiet can see a change. If the frame turns Playing into
    // PreFailed, the board is not quiet yet; the next pass notes PreFailed, runs one more frame,
    // and only then can it be.
    lastStatus_ = lm_->gameStatus();
    world_->RunFrames(1, frame_);
  }
  // Covers the last frame run, and is the whole answer when the limit is shorter than one frame.
  return IsQuiet();
}

void Session::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    // Kept up as in RunUntilQuiet, so IsQuiet gives a correct answer after stepping by hand.
    lastStatus_ = lm_->gameStatus();
    world_->RunFrames(1, frame_);
  }
}

void Session::Seconds(float t) {
  // Rounds to the nearest frame: at 0.1 s a frame, 0.26 s gives 2.6 + 0.5, cut to 3 frames, while
  // 0.04 s runs none.
  Frames(static_cast<int>(t / frame_ + 0.5f));
}

std::string Session::StateJson() const {
  // ordered_json writes keys in the order they are added, where plain json would sort them; the
  // print test compares the start of the line literally.
  nlohmann::ordered_json j;
  j["status"] = GameStateName(lm_->gameStatus());
  j["score"] = LevelManager::Score;
  j["limit"] = lm_->Limit;
  j["moveID"] = lm_->moveID;
  j["stars"] = lm_->stars;
  j["targetBlocks"] = lm_->TargetBlocks();
  nlohmann::ordered_json targets = nlohmann::ordered_json::array();
  for (const TargetObject& t : lm_->targetObject) {
    nlohmann::ordered_json g;
    g["type"] = std::string(ToString(t.type));
    g["color"] = t.color;
    g["targetCount"] = t.targetCount;
    g["countCollected"] = t.countCollected;
    targets.push_back(g);
  }
  j["targets"] = targets;
  j["board"] = BoardRows(*lm_);
  j["cells"] = CellRows(*lm_);
  j["layers"] = LayerRows(*lm_);
  // Without an indent argument, dump writes everything on one line and adds no newline.
  return j.dump();
}

}  // namespace sim

}  // namespace prismdrop
