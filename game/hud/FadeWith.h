#pragma once
#include "engine/scene/Component.h"

namespace eng {
class Sprite;
}

namespace game {

/// Makes a sprite come and go with another: each frame the target's alpha is `alpha` times the
/// leader's alpha over `leaderFull` (clamped to 0..1), so a rim or needle added to a widget
/// fades in and out with the widget's own fades instead of appearing and vanishing at once.
class FadeWith : public eng::ComponentT<FadeWith> {
 public:
  /// Scene-authored; only its alpha is read.
  eng::Sprite* leader = nullptr;
  /// Scene-authored; only its alpha is written.
  eng::Sprite* target = nullptr;
  /// The leader's alpha when fully shown.
  float leaderFull = 1.f;
  /// The target's alpha when the leader is fully shown.
  float alpha = 1.f;

  void describe(eng::Describe& d) override;
  /// The leader's fades run after the frame's updates, so the target follows a frame behind.
  void update() override;
};

}  // namespace game
