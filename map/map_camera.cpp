// Dragging, gliding and bounding the map view.
#include "map/map_camera.h"

#include <algorithm>

#include "engine/core/field_reader.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/ui_input.h"

namespace prismdrop {

namespace {

// Screen pixels have y pointing down; the glide velocity keeps y up like the world.
engine::Vector2 UpwardDelta(engine::Vector2 previous, engine::Vector2 current) {
  // The result points the way the camera travels, against the finger. A finger going from (270,
  // 480) to (280, 420), right and up, gives (-10, -60): the view moves left and down.
  return {previous.x - current.x, current.y - previous.y};
}

}  // namespace

void MapCamera::Awake() {
  if (!Camera) Camera = engine::Camera::main();  // the scene's main camera unless told otherwise
  // Only one camera may answer the level engine. The previous owner is taken off the list before
  // this one joins, or both would react to the same call.
  if (MapCamera* previous = linksOwner_.get()) LevelListeners::Remove(*previous);
  LevelListeners::Add(*this, *this);
  linksOwner_ = this;
}

void MapCamera::SetMapCameraX(float x) {
  // The height is kept, and x still passes through the bounds, so the camera may stop short of the
  // requested x.
  if (Camera) SetPosition({x, Camera->transform().position().y});
}

void MapCamera::OnDestroy() {
  // A camera that was replaced has already been removed by its successor's Awake. Going on would
  // clear the successor's ownership.
  if (linksOwner_.get() != this) return;
  linksOwner_.reset();
  LevelListeners::Remove(*this);
}

// One finger drags, and the glide runs only when no drag is under way. The frame of the lift still
// counts one touch, so gliding starts a frame later.
void MapCamera::Update() {
  if (engine::Input::touchCount() == 1) {
    const engine::Touch touch = engine::Input::GetTouch(0);
    switch (touch.phase) {
      case engine::TouchPhase::Began:
        touched = true;
        // Touching the map stops a running glide at once.
        deltaV = {};
        _prevPosition = touch.position;
        // Decided once, at the start, and held until the finger lifts, so a drag begun on a button
        // does not grab the map after leaving it.
        dragOverUi_ = engine::UiInput::IsPointerOverUI(touch.position);
        break;
      case engine::TouchPhase::Moved:
        // Both steps need the old finger position, so _prevPosition may be updated only after
        // them.
        MoveCamera(_prevPosition, touch.position);
        // A drag held by the interface gives the map no speed either.
        if (!dragOverUi_) deltaV = UpwardDelta(_prevPosition, touch.position);
        _prevPosition = touch.position;
        break;
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Canceled:
        touched = false;
        dragOverUi_ = false;
        break;
      case engine::TouchPhase::Stationary:
        break;
    }
  } else if (!touched) {
    Glide(engine::Time::deltaTime());
  }
}

void MapCamera::Glide(float dt) {
  if (!Camera) return;
  // The speed decays in proportion to itself. At dt 0.02 a fifth is lost per frame: -60 becomes
  // -48, and the camera then moves -48 / 30 = -1.6 units.
  deltaV = deltaV - deltaV * (dt * 10.0f);
  // Moves without regard to the bounds; LateUpdate pulls the view back in the same frame.
  Camera->transform().Translate({deltaV.x / 30.0f, deltaV.y / 30.0f, 0.0f});
}

// Clamps again after the updates, which also covers a camera moved by other code or bounds that
// were changed.
void MapCamera::LateUpdate() {
  if (!Camera) return;
  const engine::Vector3 p = Camera->transform().position();
  SetPosition({p.x, p.y});
}

void MapCamera::OnDisable() {
  // Shown again later, the map starts still.
  touched = false;
  // The lift that would clear this flag may come while the component is off, and a stale flag
  // would block dragging.
  dragOverUi_ = false;
  deltaV = {};
}

void MapCamera::MoveCamera(engine::Vector2 previous, engine::Vector2 current) {
  if (!Camera || dragOverUi_ || engine::UiInput::IsPointerOverUI(current)) return;
  // Both pixels are converted before the camera moves. Shifting it by their difference keeps the
  // grabbed world point under the finger.
  const engine::Vector3 from = Camera->ScreenToWorldPoint({previous.x, previous.y, 0.0f});
  const engine::Vector3 to = Camera->ScreenToWorldPoint({current.x, current.y, 0.0f});
  const engine::Vector3 local = Camera->transform().localPosition();
  SetPosition({local.x + from.x - to.x, local.y + from.y - to.y});
}

void MapCamera::SetPosition(engine::Vector2 position) {
  if (!Camera) return;
  const engine::Vector2 p = ApplyBounds(position);
  const float z = Camera->transform().position().z;
  Camera->transform().position({p.x, p.y, z});
}

engine::Vector2 MapCamera::ApplyBounds(engine::Vector2 position) const {
  if (!Camera) return position;
  // orthographicSize is half the view's height, so h and w are the distances the centre must keep
  // from the edges.
  const float h = Camera->orthographicSize;
  const float w = h * Camera->aspect();
  const engine::Vector2 lo = Bounds.min();
  const engine::Vector2 hi = Bounds.max();
  // The order of min and max matters: with min outermost, the upper limit decides when the two
  // limits cross.
  return {std::min(std::max(position.x, lo.x + w), hi.x - w),
          std::min(std::max(position.y, lo.y + h), hi.y - h)};
}

void ReadMapCameraFields(MapCamera& camera, engine::FieldReader& f) {
  f.Read("Camera", camera.Camera);
  const nlohmann::json* bounds = f.Get("Bounds");
  if (bounds == nullptr) return;
  auto readPair = [](const nlohmann::json& v, engine::Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  };
  // Filled aside and copied only when complete, so malformed data leaves the camera's bounds as
  // they were.
  MapBounds read;
  // The checks rely on their order: the keys may be looked up only once the value is known to be
  // an object that contains them.
  if (!bounds->is_object() || !bounds->contains("center") || !bounds->contains("size") ||
      !readPair((*bounds)["center"], read.center) || !readPair((*bounds)["size"], read.size)) {
    f.Fail("Bounds", "must be {\"center\": [x, y], \"size\": [width, height]}");
    return;
  }
  camera.Bounds = read;
}

}  // namespace prismdrop
