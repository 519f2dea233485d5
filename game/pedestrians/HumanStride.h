#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Animator;
}

namespace game {

/// Tells a pedestrian's animator whether it walks: the trigger "Walk" while its object moves
/// over the ground from one frame to the next, "Stand" while it stays put (protesting, leaving
/// or just sent). The pedestrian's own jump moves its body, not its object, so it never counts
/// as walking. A trigger is fired only when the state changes, and "Stand" again each time the
/// pedestrian is activated. One frame behind the movement (the walk moves the object after
/// this component's update).
class HumanStride : public eng::ComponentT<HumanStride> {
 public:
  /// Scene-authored; the animator whose state the pedestrian's model poses by.
  eng::Animator* anim = nullptr;

  /// Whether the pedestrian was last seen walking.
  bool walking() const { return walking_; }

  void describe(eng::Describe& d) override;
  void onEnable() override;
  void update() override;

 private:
  eng::Vec3 last_{0.f};
  bool seen_ = false;
  bool walking_ = false;
};

}  // namespace game
