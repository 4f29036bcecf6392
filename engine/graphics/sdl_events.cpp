// SDL event translation.
#include "engine/graphics/sdl_events.h"

#include <set>

#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/graphics/graphics.h"

namespace engine {
namespace {

// Drains the SDL queue and turns events into engine calls for input, pause, quit, redraw and
// screen size. Mouse and fingers feed the same touch input: the mouse is touch 0, and fingers get
// small ids from a map that lasts from finger down to finger up. Pointer positions are converted
// to Screen units before they are injected. Keys without a counterpart map to None and are
// ignored.
KeyCode ToKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) {
    // Relies on KeyCode's letters being consecutive like SDL's: SDLK_c is A + 2. The digits below
    // work the same way.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  }
  switch (key) {
    case SDLK_ESCAPE:
    // The Android back button acts as Escape.
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_F2:
      return KeyCode::F2;
    case SDLK_F3:
      return KeyCode::F3;
    case SDLK_F4:
      return KeyCode::F4;
    default:
      return KeyCode::None;
  }
}

// Switches sound and application together. Callers check isPaused first, so a repeated event does
// not notify twice.
void SetPaused(bool paused) {
  Audio::backend().SetPaused(paused);
  Application::NotifyPause(paused);
}

}  // namespace

SdlEventPump::SdlEventPump(SDL_Window* window) : window_(window) {
  // Touches arrive as finger events; SDL's mouse copies of them would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

// Mouse positions come in window units, which can differ from Screen pixels on dense displays: a
// window 270 wide with a Screen of 540 gives 2. Without a window, or with a zero width, the factor
// is 1.
float SdlEventPump::ScaleX() const {
  int w = 0;
  int h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  return w > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(w) : 1.0f;
}

float SdlEventPump::ScaleY() const {
  int w = 0;
  int h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  return h > 0 ? static_cast<float>(Screen::height()) / static_cast<float>(h) : 1.0f;
}

// Returns the finger's touch id, or -1 for an unknown finger unless `allocate` is set.
int SdlEventPump::FingerSlot(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The lowest free id, so a lone finger is touch 0 like the mouse.
  std::set<int> used;
  for (const auto& [sdl, id] : fingers_) used.insert(id);
  // A pressed mouse holds touch 0, so a finger arriving meanwhile starts at 1. With 0 and 2 taken,
  // the next finger gets 1.
  if (mouseDown_) used.insert(0);
  int id = 0;
  while (used.count(id) != 0) ++id;
  fingers_[finger] = id;
  return id;
}

void SdlEventPump::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event);
}

void SdlEventPump::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Application::Quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
      // The window's content may be lost once it was covered, so it has to be drawn again.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Graphics::Invalidate();
      // Minimising and the background event further down can both arrive for one pause; the check
      // lets just the first through.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !Application::isPaused()) SetPaused(true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED && Application::isPaused()) SetPaused(false);
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_ != nullptr) {
        int w = 0;
        int h = 0;
        // The size is asked from the renderer because it is in output pixels, while the event
        // carries window units. If the query fails, Screen keeps its old size.
        SDL_Renderer* r = SDL_GetRenderer(window_);
        if (r != nullptr && SDL_GetRendererOutputSize(r, &w, &h) == 0) Screen::SetSize(w, h);
      }
      break;
    // A phone build hears of going to the background from the system instead of a window.
    case SDL_APP_WILLENTERBACKGROUND:
      if (!Application::isPaused()) SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (Application::isPaused()) SetPaused(false);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        // Remembered so that motion counts as a drag only while the button is held, and so that
        // fingers leave touch 0 alone.
        mouseDown_ = true;
        Input::InjectTouchDown(0, {e.button.x * ScaleX(), e.button.y * ScaleY()});
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
        Input::InjectTouchMove(0, {e.motion.x * ScaleX(), e.motion.y * ScaleY()});
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // A release without a recorded press is ignored, so no touch ends that never began.
      if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
        mouseDown_ = false;
        Input::InjectTouchUp(0, {e.button.x * ScaleX(), e.button.y * ScaleY()});
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches SDL makes up from the mouse would repeat what the mouse already gave.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Only a finger down may take a new id; motion or release of a finger not seen going down
      // yields -1 and is skipped.
      const int id = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      // Finger positions are fractions of the window.
      const Vector2 p{e.tfinger.x * static_cast<float>(Screen::width()),
                      e.tfinger.y * static_cast<float>(Screen::height())};
      if (e.type == SDL_FINGERDOWN) Input::InjectTouchDown(id, p);
      if (e.type == SDL_FINGERMOTION) Input::InjectTouchMove(id, p);
      if (e.type == SDL_FINGERUP) {
        Input::InjectTouchUp(id, p);
        // Erased after the release is injected, which frees the id for the next finger.
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_KEYDOWN:
      // A held key sends repeated down events; only the first is a press.
      if (e.key.repeat == 0) {
        if (const KeyCode k = ToKeyCode(e.key.keysym.sym); k != KeyCode::None)
          Input::InjectKeyDown(k);
      }
      break;
    case SDL_KEYUP:
      if (const KeyCode k = ToKeyCode(e.key.keysym.sym); k != KeyCode::None) Input::InjectKeyUp(k);
      break;
    default:
      break;
  }
}

}  // namespace engine
