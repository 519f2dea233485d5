#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Collider;
class ParticleEffect;
class Sprite;
class Transform;
}  // namespace eng

namespace game {

class HumanManager;

/// One pooled pedestrian: walks into the money-rain area, protests, is paid, leaves.
class HumanUnit : public eng::ComponentT<HumanUnit> {
 public:
  HumanManager* mang = nullptr;
  eng::ParticleEffect* stars = nullptr;
  eng::Transform* HumanMesh = nullptr;
  eng::Sprite* currencyIcon = nullptr;

  void StartHumanMovement(eng::Transform* startPoint, eng::Vec3 finalPos);
  void forceRemove();
  int moneyCollected() const { return MoneyCollected; }

  void describe(eng::Describe& d) override;
  void awake() override;
  void onCollisionEnter(const eng::Collision& c) override;

 private:
  eng::Routine MovePlayerIe(eng::Vec3 finalPos);
  eng::Routine CreateMovementEffectIe();
  eng::Routine CallHumanBackIe();
  int MoneyCollected = 0;
  eng::Collider* col = nullptr;
};

}  // namespace game
