// A level played as on a phone: only SDL finger events and the Back key, no mouse events. The
// events go through the window backend's own translation (SdlEventPump) into the engine's input.
// One finger swaps; a second finger down at the same time drags another piece and must not start
// a second swap; Back during play opens the pause popup.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "board/square.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/sdl_events.h"
#include "level/board_text.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace {

// Two swaps that each make a line: (2, 0) right gives "0 0 0" in the top row, (3, 4) right gives
// "3 3 3" in the bottom row. The board has no line to begin with.
const std::vector<std::string> kBoard = {
    "0 0 1 0 2", "1 2 3 4 0", "2 3 4 0 1", "4 1 0 1 2", "2 3 3 4 3",
};

class FingerTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A score far off, so the level goes on after the swaps.
    const std::vector<sim::GoalSpec> goals = {{Target::SCORE, 3000, 0}};
    ASSERT_TRUE(session_.LoadLevel(PRISMDROP_SMALL_LEVEL, true, &goals, 5, error)) << error;
    std::vector<std::vector<PieceToken>> layout;
    for (const std::string& row : kBoard) {
      layout.emplace_back();
      for (size_t at = 0; at < row.size(); at += 2)
        layout.back().push_back(*ParsePieceToken(row.substr(at, 1), error));
    }
    ASSERT_TRUE(session_.PlaceBoard(layout, error)) << error;
  }

  LevelManager& level() { return session_.level(); }

  // The finger position SDL reports for the centre of cell (col, row), or of its right-hand
  // neighbour: fractions of the window.
  engine::Vector2 CellFraction(int col, int row, bool rightNeighbour = false) {
    engine::Vector3 at = level().GetSquare(col, row, false)->Position();
    if (rightNeighbour) at = sim::NeighbourPoint(level(), at, sim::Direction::Right);
    const engine::Vector3 screen = engine::Camera::main()->WorldToScreenPoint(at);
    return {screen.x / static_cast<float>(engine::Screen::width()),
            screen.y / static_cast<float>(engine::Screen::height())};
  }

  void Finger(Uint32 type, SDL_FingerID finger, engine::Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;  // the phone's touch screen
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x;
    e.tfinger.y = at.y;
    pump_.Handle(e);
  }

  void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    pump_.Handle(e);
  }

  std::string BottomRow() { return BoardRows(level()).back(); }

  sim::Session session_;
  engine::SdlEventPump pump_{nullptr};
};

TEST_F(FingerTouchTest, ASecondFingerStartsNoSecondSwapAndALoneFingerSwapsAgain) {
  const int movesBefore = level().Limit;
  const engine::Vector2 firstFrom = CellFraction(2, 0), firstTo = CellFraction(2, 0, true);
  const engine::Vector2 secondFrom = CellFraction(3, 4), secondTo = CellFraction(3, 4, true);
  Finger(SDL_FINGERDOWN, 101, firstFrom);
  session_.Frames(1);
  Finger(SDL_FINGERDOWN, 202, secondFrom);  // the second finger lands while the first holds
  session_.Frames(1);
  Finger(SDL_FINGERMOTION, 202, secondTo);
  Finger(SDL_FINGERMOTION, 101, firstTo);
  session_.Frames(1);
  Finger(SDL_FINGERUP, 101, firstTo);
  session_.Frames(1);
  Finger(SDL_FINGERMOTION, 202, secondFrom);  // still down after the first has gone
  session_.Frames(1);
  Finger(SDL_FINGERMOTION, 202, secondTo);
  session_.Frames(1);
  Finger(SDL_FINGERUP, 202, secondTo);
  ASSERT_TRUE(session_.RunUntilQuiet(30.f));
  EXPECT_EQ(level().Limit, movesBefore - 1) << "one swap, one move";
  EXPECT_EQ(BoardRows(level()).front().substr(6, 1), "1") << "the first finger's swap stood";
  EXPECT_EQ(BottomRow(), "2 3 3 4 3") << "the second finger moved nothing";

  // With no other finger down, the next finger is the first again and swaps.
  Finger(SDL_FINGERDOWN, 303, secondFrom);
  session_.Frames(1);
  Finger(SDL_FINGERMOTION, 303, secondTo);
  session_.Frames(1);
  Finger(SDL_FINGERUP, 303, secondTo);
  ASSERT_TRUE(session_.RunUntilQuiet(30.f));
  EXPECT_EQ(level().Limit, movesBefore - 2);
  EXPECT_NE(BottomRow(), "2 3 3 4 3");
}

TEST_F(FingerTouchTest, TheBackKeyDuringPlayOpensThePausePopup) {
  engine::GameObject* popups = engine::GameObject::Create("CanvasGlobal");
  engine::GameObject* pause = engine::GameObject::Create("MenuPause", popups);
  pause->SetActive(false);
  session_.Frames(1);
  Key(SDL_KEYDOWN, SDLK_AC_BACK);
  session_.Frames(1);
  Key(SDL_KEYUP, SDLK_AC_BACK);
  session_.Frames(1);
  EXPECT_TRUE(pause->activeSelf());
}

}  // namespace

}  // namespace prismdrop
