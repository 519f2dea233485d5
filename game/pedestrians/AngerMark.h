#pragma once
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class HumanUnit;

/// Marks an unpaid pedestrian as angry: `mark` (a sign over its head) shows while the
/// pedestrian is out and has caught fewer than `paidAt` notes, and bobs gently; a paid
/// pedestrian loses it at once.
class AngerMark : public eng::ComponentT<AngerMark> {
 public:
  /// Scene-authored; its caught notes are read.
  HumanUnit* unit = nullptr;
  eng::GameObject* mark = nullptr;
  int paidAt = 6;
  float bobHeight = 0.15f;

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;
  void onDisable() override;

 private:
  float baseY_ = 0.f;
};

}  // namespace game
