// The application: pause and quit notifications to components, quitting, the frame-rate target
// and opening web addresses in the system browser.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
 public:
  // Asks the frame loop to stop after the current frame; components get OnApplicationQuit and the
  // settings are saved when the backend shuts down.
  static void Quit() { quitRequested_ = true; }
  static bool isQuitRequested() { return quitRequested_; }

  // Frames per second the backend paces to; -1 means as fast as the display allows.
  static int targetFrameRate() { return targetFrameRate_; }
  static void targetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Opens an http:// or https:// address in the system browser (xdg-open started directly, no
  // shell). Any other scheme, or an address with spaces or control characters, is refused and
  // logged. Returns whether the browser was started.
  static bool OpenURL(std::string_view url);
  // Whether `url` may be opened (scheme http or https, host present, no blanks or controls).
  static bool IsOpenableUrl(std::string_view url);
  // Replaces how accepted addresses are opened (tests record them instead). Empty: xdg-open.
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);

  // Called by backends: the application went to the background (true) or came back (false).
  // Calls OnApplicationPause on every active component.
  static void NotifyPause(bool paused);
  bool static isPaused() { return paused_; }
  // Called by backends once before shutting down: OnApplicationQuit on every active component,
  // then Settings::Save().
  static void NotifyQuit();

  // Back to the start-up state (tests).
  static void Reset();

 private:
  static inline bool quitRequested_ = false;
  static inline bool paused_ = false;
  static inline int targetFrameRate_ = 60;
};

}  // namespace engine
