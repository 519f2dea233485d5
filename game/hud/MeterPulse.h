#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Sprite;
class Transform;
}  // namespace eng

namespace game {

class LevelManager;

/// Makes the temper meter answer each rise of the public temper with a short pulse: `target`
/// swells by `scaleUp` (0.12: 12 %) and back, and `glow` (a sprite behind the meter) flashes up
/// to `glowAlpha`, over `duration` seconds, eased in and out. A fall of the temper does nothing,
/// and neither does a temper below zero put back to 0 (by a satisfaction or a level load).
///
/// The pulse never drifts: every frame it sets the target's scale and the glow's alpha from the
/// values they had when the component awoke, and at the end of a pulse (or when it is disabled)
/// puts them back exactly. A rise during a pulse carries it on from the same height instead of
/// starting another on top, so quick rises never swell the meter beyond `scaleUp`.
///
/// The rise is seen by the frame after the one in which the temper rose (the temper is read
/// each frame), and the pulse shows from that frame on.
class MeterPulse : public eng::ComponentT<MeterPulse> {
 public:
  /// Scene-authored; its PublicTemper is watched.
  LevelManager* lvl = nullptr;
  /// Scene-authored; the node that swells (not a node the meter itself scales).
  eng::Transform* target = nullptr;
  /// Scene-authored, optional; only its alpha is changed.
  eng::Sprite* glow = nullptr;
  /// Extra scale at the height of the pulse (fraction of the authored scale).
  float scaleUp = 0.12f;
  /// Seconds from the rise until the meter is back at its authored scale.
  float duration = 0.25f;
  /// The glow's alpha at the height of the pulse.
  float glowAlpha = 0.5f;

  /// Whether a pulse is under way.
  bool pulsing() const { return pulsing_; }

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;
  void onDisable() override;

 private:
  void apply(float height);
  void settle();
  eng::Vec3 baseScale_{1.f};
  float baseAlpha_ = 0.f;
  float lastTemper_ = 0.f;
  bool seen_ = false;
  bool pulsing_ = false;
  float phase_ = 0.f;  // 0..1 through the pulse
};

}  // namespace game
