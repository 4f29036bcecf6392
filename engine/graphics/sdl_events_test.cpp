// SDL event translation: the mouse as finger 0, real touches as further fingers, Escape and Back,
// minimise/restore and the phone's background/foreground as pause/resume, close as quit.
#include "engine/graphics/sdl_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Builds SDL events by hand, passes them to a pump that has no window, and checks the state the
// engine shows afterwards. Touch and key checks run the world a frame or more after Handle before
// reading Input, while pause and quit are read from Application straight after Handle. The fixture
// gives the tests a world, a pump and a 540 by 960 screen, which the finger positions are worked
// out from.
SDL_Event MouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Touch positions are fractions of the surface, unlike the mouse helper's pixels. The default
// device only has to differ from SDL_MOUSE_TOUCHID, which marks touches made up from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Callers may overwrite the type afterwards, which lets one table or loop mix window events with
// application events.
SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

struct SdlEvents : ::testing::Test {
  // The body runs after the members are built, so this size holds whatever building the world did
  // to it.
  SdlEvents() { Screen::SetSize(540, 960); }
  TestWorld world;
  // With no window the mouse coordinates are expected to arrive unscaled: (100, 200) stays (100,
  // 200).
  SdlEventPump pump{nullptr};
};

TEST_F(SdlEvents, TheMouseIsFingerZeroAndRealTouchesTakeTheNextFreeIds) {
  pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  pump.Handle(Finger(SDL_FINGERDOWN, 501, 0.5f, 0.25f));
  pump.Handle(Finger(SDL_FINGERDOWN, 502, 0.1f, 0.1f));
  world.RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 200}));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  // 0.5 * 540 = 270 and 0.25 * 960 = 240.
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{270, 240}));  // fractions of the surface
  EXPECT_EQ(Input::GetTouch(2).fingerId, 2);

  pump.Handle(Finger(SDL_FINGERUP, 501, 0.5f, 0.25f));
  pump.Handle(MouseButton(SDL_MOUSEBUTTONUP, 100, 200));
  // After two frames both lifted fingers must be gone, leaving only the one with id 2.
  world.RunFrames(2);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  pump.Handle(Finger(SDL_FINGERDOWN, 503, 0.9f, 0.9f));  // a lone new finger reuses id 0
  world.RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  // Ids 0 and 1 are both free by now and the lower one is taken. The new touch still comes second,
  // so a touch's index says nothing about its id.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
}

TEST_F(SdlEvents, StrayAndMadeUpTouchesAreIgnored) {
  pump.Handle(Finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));  // never went down
  pump.Handle(Finger(SDL_FINGERUP, 9, 0.5f, 0.5f));
  pump.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));  // a copy of the mouse
  SDL_Event right = MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
  right.button.button = SDL_BUTTON_RIGHT;
  pump.Handle(right);
  world.RunFrames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlEvents, EscapeAndBackAreTheBackKey) {
  // Each round releases its key before the next starts, so the second key code has to produce its
  // own down and up.
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    pump.Handle(Key(SDL_KEYDOWN, key));
    world.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << key;
    pump.Handle(Key(SDL_KEYUP, key));
    world.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape)) << key;
  }
}

class PauseListener : public Component {
 public:
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(SdlEvents, MinimiseAndBackgroundPauseOnceAndRestoreResumes) {
  auto* listener = GameObject::Create("Listener")->AddComponent<PauseListener>();
  world.RunFrames(1);
  // Each row gives an event and the pause state expected right after it. Six events change the
  // state four times: rows 1 and 5 pause, rows 3 and 6 resume, and the other two must not reach
  // the listener.
  const struct {
    Uint32 type;
    Uint8 window;
    bool paused;
  } steps[] = {
      {SDL_APP_WILLENTERBACKGROUND, 0, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},  // already paused: no second call
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},  // not paused: nothing
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
      {SDL_APP_DIDENTERFOREGROUND, 0, false},
  };
  for (const auto& s : steps) {
    SDL_Event e = Window(s.window);
    e.type = s.type;
    pump.Handle(e);
    EXPECT_EQ(Application::isPaused(), s.paused);
  }
  EXPECT_EQ(listener->calls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SdlEvents, ClosingTheWindowOrQuittingRequestsQuit) {
  for (Uint32 type : {Uint32{SDL_WINDOWEVENT}, Uint32{SDL_QUIT}}) {
    // Without a reset, the request left by the first round could satisfy the check in the second.
    Application::Reset();
    SDL_Event e = Window(SDL_WINDOWEVENT_CLOSE);
    e.type = type;
    pump.Handle(e);
    EXPECT_TRUE(Application::isQuitRequested()) << type;
  }
}

}  // namespace
}  // namespace engine
