// A pressable UI element: a press and release on it (by touch or mouse) raises onClick. Its
// target graphic is tinted with the normal, pressed and disabled colours.
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/message.h"

namespace engine {

class Graphic;

class Button : public Component {
 public:
  // A method call made on click, written in scene data: SendMessage(target, method, argument).
  // The target is `target` when set, else the object at `targetPath`, looked up at click time:
  // "" or "." is the button's own object, "./A/B" a path below it, anything else a scene path
  // ("CanvasGlobal/MenuPlay").
  struct PersistentCall {
    ObjectRef target;
    std::string targetPath;
    std::string method;
    MessageArg argument;
  };

  bool interactable = true;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // Tinted by the button's state; the Graphic on the same object when not set.
  Handle<Graphic> targetGraphic;
  // Raised on every click, after the persistent calls; each subscriber is guarded.
  Event<> onClick{"Button.onClick"};
  std::vector<PersistentCall> persistentCalls;

  // Clicks the button as a tap would (nothing when not interactable or not active).
  void Press();
  bool isPressed() const { return pressed_; }
  // Called by the pointer dispatch.
  void SetPressed(bool pressed);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void ApplyTint();
  GameObject* FindTarget(const std::string& path) const;
  bool pressed_ = false;
};

}  // namespace engine
