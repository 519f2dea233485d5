#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Material;
class Sprite;
}  // namespace eng

namespace game {

class PushButton;
class Root;

/// Tells the truth about the push button: while a level is played and no runner is ready its
/// dome is `idle` grey (a press would send nothing); each press rings: `ring` (a flat sprite
/// round the button's base) grows from its authored scale by `ringGrow` and fades out over
/// `ringSeconds`. The press's own squash and colour are the button's (PushButton); this look
/// sets the dome's colour only while the button is not held.
class PushButtonLook : public eng::ComponentT<PushButtonLook> {
 public:
  /// Scene-authored; whether it is held, and its `before` colour.
  PushButton* button = nullptr;
  /// Scene-authored; gives the status (root->manager) and the fleet (root->car).
  Root* root = nullptr;
  eng::Color idle{0.55f, 0.56f, 0.6f, 1.f};
  eng::Sprite* ring = nullptr;
  float ringGrow = 1.6f;
  float ringSeconds = 0.4f;

  /// Whether a press now would find a runner ready (in a level).
  bool ready() const;

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;

 private:
  eng::Vec3 ringScale_{1.f};
  float ringAlpha_ = 1.f;
  bool wasPressed_ = false;
  double ringStart_ = -1.0;
};

}  // namespace game
