#pragma once
#include "engine/core/Math.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Weak.h"

namespace eng {

class UiButton;

/// Clicks UI buttons from the pointer. At the input step, after the pointer source has written
/// Input (add this system after it): the pointer is the first touch when there is one, else
/// the primary mouse button. A press picks the topmost clickable button under the pointer;
/// releasing over that same button clicks it once. Releasing anywhere else, or over another
/// button, clicks nothing.
///
/// Clickable: an enabled, interactable UiButton (not spent: see UiButton::oncePerShow) on an active
/// object of an active canvas whose rectangle holds the pointer, with the pointer on the screen (a
/// button slid off the screen cannot be clicked). Topmost is the last in draw order (later siblings
/// and children on top). Other pictures do not block a button below them.
class UiInput : public SceneSystem {
 public:
  void inputPhase(Scene& scene) override;
  /// The topmost clickable button at `p` (pixels, origin bottom-left), or nullptr.
  static UiButton* buttonAt(Scene& scene, Vec2 p);
  /// The button pressed and not yet released, or nullptr.
  UiButton* pressed() const { return pressed_.get(); }

 private:
  bool down_ = false;
  bool byTouch_ = false;
  Vec2 lastPos_{0.f};
  Weak<UiButton> pressed_;
};

}  // namespace eng
