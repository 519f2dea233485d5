#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"

namespace eng {
class GameObject;
class Sprite;
class WorldTextLabel;
}  // namespace eng

namespace game {

class UiElements;

/// Shows the public temper while it changes: fades in, stretches its fill bar to the new value
/// over 0.33 s, holds for 5 s, fades out over 0.33 s and hides.
class AngerMeter : public eng::ComponentT<AngerMeter> {
 public:
  /// Scene-authored; gives the tween library (ele->Tanim).
  UiElements* ele = nullptr;
  /// The meter's background.
  eng::Sprite* Bg = nullptr;
  /// The fill bar; its local scale x is the shown fraction. May be destroyed: the meter then
  /// goes on without it.
  eng::Sprite* Inner = nullptr;
  /// The caption, faded with the meter; its text is never changed.
  eng::WorldTextLabel* text = nullptr;
  /// Holds the whole meter; activated when shown, deactivated when hidden.
  eng::GameObject* parent = nullptr;

  /// Shows the meter (if hidden) and animates the bar's x scale to final_Value / 100 (not
  /// clamped); a change during the animation only moves its target.
  void ChangeAngerMeter(float final_Value);

  /// The fill bar, or nullptr once its object is gone.
  eng::Sprite* fillBar() { return inner(); }

  void describe(eng::Describe& d) override;
  void awake() override;

 private:
  eng::Routine ChangeMeterValueIe();
  /// The fill bar, or nullptr once its object is gone. `Inner` itself is never dereferenced
  /// unchecked: it dangles after the bar's destruction.
  eng::Sprite* inner();
  eng::Sprite* innerBound_ = nullptr;
  eng::Weak<eng::Sprite> innerRef_;
  bool InUse = false;
  bool ValueChnaging = false;
  eng::Vec3 tragetScale{1.f};
};

}  // namespace game
