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
  /// A screen's button: it takes one click per showing. After a click it refuses clicks until
  /// its object has been deactivated and activated again (its screen hidden and shown), so a
  /// second tap while the screen slides away does not run its operations again.
  bool oncePerShow = false;

  /// Whether a click now would run the callbacks.
  bool clickable() const { return interactable && !spent_ && isActiveAndEnabled(); }
  /// Clicks the button; false (and nothing runs) when it cannot be clicked now.
  bool click() {
    if (!clickable()) return false;
    spent_ = oncePerShow;
    onClick.invoke();
    return true;
  }

  void onEnable() override { spent_ = false; }

  void describe(Describe& d) override {
    d.field("onClick", onClick);
    d.field("interactable", interactable);
    d.field("oncePerShow", oncePerShow);
    d.method("click", &UiButton::clickBinding);
  }

 private:
  void clickBinding() { click(); }
  bool spent_ = false;
};

}  // namespace eng
