// One simulated level in the offscreen engine: the real level engine, pieces and routines, run
// with a fixed 1/60 s clock and seeded randomness. Moves go through the real touch input.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/test_world.h"
#include "level/board_text.h"
#include "level/level_manager.h"
#include "level/swap_direction.h"
#include "level/target_list.h"

namespace prismdrop {

namespace sim {

inline constexpr float kFrame = 1.0f / 60.0f;
// The frame of the fast autoplay mode: every animation and wait of the level code follows game
// time, so a coarser clock plays the same rules in a sixth of the frames.
inline constexpr float kFastFrame = 0.1f;
// A `run` gives up after this much game time.
inline constexpr float kRunLimitSeconds = 600.0f;

// A finger pressed at world point `from`, moved to `to` and lifted there, a frame for each, as a
// player drags a piece; false without a main camera.
bool DragFinger(engine::testing::TestWorld& world, engine::Vector3 from, engine::Vector3 to,
                float frame = kFrame);

// A goal given on its own: its kind, count and the colour (COLLECT) or ingredient (1 or 2).
struct GoalSpec {
  Target type = Target::SCORE;
  int count = 0;
  int which = 0;
};
// The goal record the game makes for such a goal (its picture included).
TargetRecord GoalRecord(const GoalSpec& g);

class Session {
 public:
  // `frame` is the game time each frame advances by (kFrame, or kFastFrame for fast autoplay).
  explicit Session(float frame = kFrame);
  ~Session();

  // Starts the engine afresh with `seed` and prepares the level: `name` is a resource name
  // ("Levels/3") or a level file path (goals only from `goals` then). With `goals` given, they
  // replace the level's goal list. Runs until the level is playing. False with `error`.
  bool LoadLevel(const std::string& name, bool isPath, const std::vector<GoalSpec>* goals,
                 uint64_t seed, std::string& error);
  // Prepares a level from its text with `goals` as its own target list; the level checks see
  // both, as the game's loader checks a shipped level. False with `error` when refused.
  bool LoadLevelText(const std::string& text, const std::vector<TargetRecord>& goals, uint64_t seed,
                     std::string& error);
  bool loaded() const { return lm_ != nullptr; }
  LevelManager& level() const { return *lm_; }

  // Replaces the board's pieces (nothing resolves); runs the one frame the pieces need to start.
  bool PlaceBoard(const std::vector<std::vector<PieceToken>>& layout, std::string& error);
  // The player drags the piece at (col, row) one cell that way through the touch input.
  bool Swap(int col, int row, Direction dir, std::string& error);
  // Arms an in-level boost as its icon would.
  bool ArmBoost(const std::string& name, std::string& error);
  // A touch down and up on the cell.
  bool Tap(int col, int row, std::string& error);
  // What the level screen's popups do, one frame each: "pause" opens the pause popup (status
  // Pause, only while playing), "resume" is its play button (back to Playing), "continue" accepts
  // the offer to continue (the extra moves or seconds, back to Playing; only in PreFailed).
  bool PopupButton(const std::string& name, std::string& error);
  // The finger goes down (`down`) or up at the cell's centre moved by (dx, dy) world units (y
  // up), and one frame runs. The point may lie between pieces or off the board.
  bool Finger(bool down, int col, int row, float dx, float dy, std::string& error);

  // Advances frames until the board is quiet; false after `limitSeconds` of game time.
  bool RunUntilQuiet(float limitSeconds = kRunLimitSeconds);
  bool IsQuiet();
  void Frames(int n);
  void Seconds(float t);
  float frame() const { return frame_; }

  // The state as one JSON object (the `print` line).
  std::string StateJson() const;

 private:
  // Where a level comes from: its text (else the shipped level `number`) and the goals that
  // replace its target list, when given.
  struct LevelSource {
    std::string name;
    std::optional<std::string> text;
    int number = 1;
    std::optional<std::vector<TargetRecord>> goals;
    bool goalsAreTheLevels = false;  // the goals are the level's own list, to be checked
  };
  bool StartEngine(uint64_t seed, std::string& error);
  bool Prepare(const LevelSource& source, uint64_t seed, std::string& error);
  engine::Vector3 CellWorld(int col, int row) const;
  bool CellCheck(int col, int row, std::string& error) const;
  void FitCamera();

  std::unique_ptr<engine::testing::TestWorld> world_;
  LevelManager* lm_ = nullptr;
  GameState lastStatus_ = GameState::Map;
  float frame_ = kFrame;
};

}  // namespace sim

}  // namespace prismdrop
