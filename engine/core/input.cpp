// Input: queued raw events become per-frame touch phases and key edges.
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

namespace {

// Turns raw touch and key events into state that stays fixed for a whole frame. The Inject calls
// only queue events; BeginFrame ages the previous frame's state, then applies carried-over events
// followed by the new ones, and the getters read the result. An event that would hide a press or
// release already shown in this frame goes to carry_ and is tried again next frame. Each key packs
// its state into the three bits below.
constexpr uint8_t kHeld = 1;
constexpr uint8_t kDown = 2;
constexpr uint8_t kUp = 4;

bool Contains(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) return Touch{};
  return touches_[static_cast<size_t>(index)];
}

Touch* Input::FindTouch(int fingerId) {
  for (Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

// With no finger 0 on screen, all three mouse queries answer false.
bool Input::GetMouseButtonDown(int button) {
  if (button != 0) return false;
  for (const Touch& t : touches_) {
    if (t.fingerId == 0) return t.phase == TouchPhase::Began;
  }
  return false;
}

bool Input::GetMouseButton(int button) {
  if (button != 0) return false;
  for (const Touch& t : touches_) {
    if (t.fingerId == 0) return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  }
  return false;
}

bool Input::GetMouseButtonUp(int button) {
  if (button != 0) return false;
  for (const Touch& t : touches_) {
    if (t.fingerId == 0) return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  }
  return false;
}

bool Input::GetKey(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < std::size(keys_) && (keys_[i] & kHeld);
}

bool Input::GetKeyDown(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < std::size(keys_) && (keys_[i] & kDown);
}

bool Input::GetKeyUp(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < std::size(keys_) && (keys_[i] & kUp);
}

bool Input::anyKeyDown() {
  return std::any_of(std::begin(keys_), std::end(keys_), [](uint8_t k) { return k & kDown; });
}

void Input::InjectTouchDown(int fingerId, Vector2 screen) {
  queue_.push_back({EventKind::TouchDown, fingerId, screen, KeyCode::None});
}
void Input::InjectTouchMove(int fingerId, Vector2 screen) {
  queue_.push_back({EventKind::TouchMove, fingerId, screen, KeyCode::None});
}
void Input::InjectTouchUp(int fingerId, Vector2 screen) {
  queue_.push_back({EventKind::TouchUp, fingerId, screen, KeyCode::None});
}
void Input::InjectTouchCancel(int fingerId) {
  queue_.push_back({EventKind::TouchCancel, fingerId, {}, KeyCode::None});
}
void Input::InjectKeyDown(KeyCode key) {
  queue_.push_back({EventKind::KeyDown, 0, {}, key});
}
void Input::InjectKeyUp(KeyCode key) {
  queue_.push_back({EventKind::KeyUp, 0, {}, key});
}

// Returns false only when the event must wait for the next frame; true means it was applied or
// dropped.
bool Input::ApplyTouchEvent(const Event& e) {
  Touch* t = FindTouch(e.fingerId);
  switch (e.kind) {
    case EventKind::TouchDown:
      // The old touch still has to show its end this frame, so the new press waits.
      if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) return false;
      if (!t) {
        touches_.push_back(Touch{e.fingerId, e.position, {}, TouchPhase::Began});
      } else {  // a second press without a release: treat it as a fresh touch
        t->deltaPosition = e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Began;
      }
      break;
    case EventKind::TouchMove:
      if (!t) return true;  // hover without a press
      if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
      // Moves add up within a frame: from (10, 20) to (15, 20) and then (18, 24) gives a delta of
      // (8, 4).
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      // A press that also moves in its first frame stays Began, or GetMouseButtonDown would miss
      // it.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      break;
    case EventKind::TouchUp:
    case EventKind::TouchCancel:
      if (!t) return true;
      if (t->phase == TouchPhase::Began) return false;  // show the press for one frame first
      if (e.kind == EventKind::TouchUp) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      } else {
        t->phase = TouchPhase::Canceled;
      }
      break;
    default:
      return true;
  }
  if (e.fingerId == 0) pointer_ = e.position;
  return true;
}

bool Input::ApplyKeyEvent(const Event& e) {
  auto i = static_cast<size_t>(e.key);
  // Key codes outside the table are consumed, so they never linger in carry_.
  if (i >= std::size(keys_)) return true;
  uint8_t& k = keys_[i];
  if (e.kind == EventKind::KeyDown) {
    if (k & kUp) return false;  // released this frame: press shows next frame
    // Repeated downs for a key already held raise no new edge.
    if (!(k & kHeld)) k |= kDown;
    k |= kHeld;
  } else {
    if (k & kDown) return false;  // pressed this frame: release shows next frame
    // A held key goes from 1 to 4 here, and the aging in BeginFrame then clears it to 0.
    if (k & kHeld) k = static_cast<uint8_t>((k & ~kHeld) | kUp);
  }
  return true;
}

void Input::BeginFrame() {
  // Age last frame's state.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Edges last one frame; only the held bit survives.
  for (uint8_t& k : keys_) k &= kHeld;

  // Apply queued events in order; once an event must wait for the next frame, every later event
  // of the same finger (or key) waits too, so their order is kept.
  std::vector<Event> events;
  // Older events go first, and the swap leaves carry_ empty to collect what waits this time.
  events.swap(carry_);
  events.insert(events.end(), queue_.begin(), queue_.end());
  queue_.clear();
  std::vector<int> blockedFingers;
  std::vector<int> blockedKeys;
  for (const Event& e : events) {
    bool isKey = e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp;
    int id = isKey ? static_cast<int>(e.key) : e.fingerId;
    // Separate lists, because finger 1 and KeyCode::Escape share the number 1.
    std::vector<int>& blocked = isKey ? blockedKeys : blockedFingers;
    // For down, up, down on one finger, frame one shows Began, frame two Ended and frame three
    // Began again; the blocked check comes first so that the last down can't overtake the waiting
    // up.
    if (Contains(blocked, id) || !(isKey ? ApplyKeyEvent(e) : ApplyTouchEvent(e))) {
      if (!Contains(blocked, id)) blocked.push_back(id);
      carry_.push_back(e);
    }
  }
}

void Input::Reset() {
  touches_.clear();
  queue_.clear();
  carry_.clear();
  pointer_ = {};
  std::fill(std::begin(keys_), std::end(keys_), uint8_t{0});
}

}  // namespace engine
