// The window and offscreen run loops around the engine's frame loop.
#include "engine/graphics/backends.h"

#include <SDL.h>

#include <algorithm>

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
  int frame = 0;
  while (!Application::isQuitRequested()) {
    const Uint64 start = SDL_GetPerformanceCounter();
    pump.Pump();
    if (Application::isPaused()) {
      // Minimised: no frames, just wait for the window to come back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    FrameLoop::RunFrame(static_cast<float>(static_cast<double>(now - last) / frequency));
    last = now;
    if (options.frames > 0 && ++frame >= options.frames) break;
    const double budgetMs = 1000.0 / PaceRate(display->window());
    const double usedMs =
        static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 / frequency;
    if (usedMs < budgetMs) SDL_Delay(static_cast<Uint32>(budgetMs - usedMs));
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
