// Turns SDL events into engine input and application notifications: the mouse as touch 0,
// finger events as further touches, keys (Escape and the phone's Back key as Escape), window
// minimise/restore as application pause/resume, window close as quit, resizes as Screen size.
#pragma once

#include <SDL.h>

#include <map>

namespace engine {

class SdlEventPump {
 public:
  explicit SdlEventPump(SDL_Window* window);

  // Handles every queued event.
  void Pump();
  // Handles one event (tests feed synthetic events).
  void Handle(const SDL_Event& event);

 private:
  // Window coordinates -> drawing-surface pixels (they differ on high-density screens).
  float ScaleX() const;
  float ScaleY() const;
  int FingerSlot(SDL_FingerID finger, bool allocate);

  SDL_Window* window_;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;  // SDL finger -> engine finger id
};

}  // namespace engine
