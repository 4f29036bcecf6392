// The window and offscreen run loops around the engine's frame loop.
#include "engine/graphics/backends.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/sdl_events.h"

namespace engine {
namespace {

// Frames per second to pace to: the target, or the display's refresh rate when the target asks
// for "as fast as the display allows" (-1), so an idle game never spins the CPU.
int PaceRate(SDL_Window* window) {
  if (Application::targetFrameRate() > 0) return Application::targetFrameRate();
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}

int Finish(const RunOptions& options) {
  int code = 0;
  if (!options.screenshot.empty() && !Graphics::SaveScreenshot(options.screenshot)) code = 1;
  Application::NotifyQuit();
  Graphics::Attach(nullptr);
  return code;
}

}  // namespace

int RunWindowed(const RunOptions& options) {
  std::string error;
  std::unique_ptr<WindowDisplay> display = WindowDisplay::Open(options.title, options.size, &error);
  if (!display) {
    LogError("Graphics: ", error);
    return 1;
  }
  Graphics::Attach(display.get());
  SdlEventPump pump(display->window());
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  // When the next frame is due, in seconds of the performance counter. Frames follow each other
  // at the target on average (whole-millisecond sleeps alone would run a little fast), and a
  // frame that ran late does not make the following ones hurry.
  double due = static_cast<double>(last) / frequency;
  int frame = 0;
  while (!Application::isQuitRequested()) {
    pump.Pump();
    if (Application::isPaused()) {
      // Minimised: no frames, just wait for the window to come back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      due = static_cast<double>(last) / frequency;
      continue;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    FrameLoop::RunFrame(static_cast<float>(static_cast<double>(now - last) / frequency));
    last = now;
    if (options.frames > 0 && ++frame >= options.frames) break;
    const double budget = 1.0 / PaceRate(display->window());
    const double done = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
    due = std::max(due + budget, done - budget);
    if (due > done) SDL_Delay(static_cast<Uint32>(std::lround((due - done) * 1000.0)));
  }
  const int code = Finish(options);
  display.reset();
  return code;
}

int RunOffscreen(const RunOptions& options) {
  OffscreenDisplay display(options.size);
  if (display.renderer() == nullptr) return 1;
  Graphics::Attach(&display);
  const int frames = std::max(1, options.frames);
  for (int i = 0; i < frames && !Application::isQuitRequested(); ++i) {
    FrameLoop::RunFrame(options.fixedDelta);
  }
  return Finish(options);
}

}  // namespace engine
