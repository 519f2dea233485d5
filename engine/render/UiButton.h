#pragma once
#include "engine/core/EventHook.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"

namespace eng {

/// A HUD button: a click runs the callbacks bound to `onClick` (scene-authored bindings), in
/// order, when the button is interactable and its object is active.
class UiButton : public ComponentT<UiButton> {
 public:
  EventHook onClick;
  bool interactable = true;

  /// Clicks the button; false (and nothing runs) when it cannot be clicked now.
  bool click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.invoke();
    return true;
  }

  void describe(Describe& d) override {
    d.field("onClick", onClick);
    d.field("interactable", interactable);
    d.method("click", &UiButton::clickBinding);
  }

 private:
  void clickBinding() { click(); }
};

}  // namespace eng
