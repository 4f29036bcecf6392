// Input state of the current frame: touches and keys. Positions are screen pixels with the origin
// at the top-left corner and y growing downward. Backends (and tests) feed raw events through the
// injection API; the frame loop turns them into per-frame phases at the start of each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vector.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;  // the mouse is finger 0
  Vector2 position;  // screen pixels
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode : uint16_t {
  None = 0,
  Escape,  // also the phone's Back key
  Space,
  Return,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Count
};

class Input {
 public:
  // --- Reading (game code) ---
  static int touchCount() { return static_cast<int>(touches_.size()); }
  // Touch `index` of this frame (0 <= index < touchCount()); a default touch when out of range.
  static Touch GetTouch(int index);
  // Mouse-style access to finger 0: button 0 only.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition() { return pointer_; }  // last known position of finger 0
  // Held now; pressed this frame; released this frame.
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKeyDown();

  // --- Injection (backends and tests); takes effect at the start of the next frame ---
  static void InjectTouchDown(int fingerId, Vector2 screen);
  static void InjectTouchMove(int fingerId, Vector2 screen);
  static void InjectTouchUp(int fingerId, Vector2 screen);
  static void InjectTouchCancel(int fingerId);
  static void InjectKeyDown(KeyCode key);
  static void InjectKeyUp(KeyCode key);

  // Called by the frame loop at the start of a frame: ages last frame's phases and applies queued
  // events. A press and release queued in the same frame show as Began (down) in this frame and
  // Ended (up) in the next, so no tap is lost.
  static void BeginFrame();
  // Forgets all state and queued events.
  static void Reset();

 private:
  enum class EventKind : uint8_t { TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp };
  struct Event {
    EventKind kind;
    int fingerId;
    Vector2 position;
    KeyCode key;
  };
  static bool ApplyTouchEvent(const Event& e);
  static bool ApplyKeyEvent(const Event& e);
  static Touch* FindTouch(int fingerId);

  static inline std::vector<Touch> touches_;
  static inline std::vector<Event> queue_;
  static inline std::vector<Event> carry_;  // events left for the next frame
  static inline Vector2 pointer_;
  static inline uint8_t keys_[static_cast<int>(KeyCode::Count)] =
      {};  // bit0 held, bit1 down, bit2 up
};

}  // namespace engine
