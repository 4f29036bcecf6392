// Buttons: click dispatch and state tints.
#include "engine/graphics/button.h"

#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/graphics/graphic.h"
#include "engine/graphics/ui_input.h"

namespace engine {

GameObject* Button::FindTarget(const std::string& path) const {
  if (path.empty() || path == ".") return &gameObject();
  // rfind with position 0 is a prefix test; "./A/B" searches for "A/B" below this object.
  if (path.rfind("./", 0) == 0) return gameObject().FindChild(path.substr(2));
  return GameObject::Find(path);
}

void Button::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() {
  UiInput::Install();
  pressed_ = false;
  ApplyTint();
}

// Clearing the press here means a button disabled while held doesn't come back looking pressed.
void Button::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

// interactable and the colours are plain fields with no setter to react to, so the tint is
// refreshed every frame.
void Button::LateUpdate() {
  ApplyTint();
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic.get();
  if (g == nullptr) return;
  g->tint(!interactable ? disabledColor : (pressed_ ? pressedColor : normalColor));
}

void Button::SetPressed(bool pressed) {
  // A press is ignored while not interactable, but a release always clears the state.
  pressed_ = pressed && interactable;
  ApplyTint();
}

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  const ObjectId self = id();
  for (const PersistentCall& call : persistentCalls) {
    // The path is used only when no target was ever set. A target that was set but no longer
    // exists yields null and a warning, not a path lookup.
    GameObject* target =
        call.target.id() == ObjectId{} ? FindTarget(call.targetPath) : call.target.get();
    if (target == nullptr) {
      // One failed call doesn't stop the rest, nor onClick.
      LogWarning("Button \"", name(), "\": no target object for ", call.method);
      continue;
    }
    if (SendMessage(*target, call.method, call.argument) == 0) {
      LogWarning("Button \"", name(), "\": no component of \"", target->name(), "\" has ",
                 call.method);
    }
    // A call may have destroyed the button; the rest of the click is then dropped.
    if (Object::FromId(self) == nullptr || isDestroyRequested()) return;
  }
  onClick.Invoke();
}

}  // namespace engine
