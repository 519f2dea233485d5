#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class RigidBody;
}

namespace game {

class MoneyManager;

/// One pooled money item (tag "Money"): dropped, collected by a pedestrian's touch, timed out
/// after 100 s, or cleared at the end of a level.
class MoneyUnit : public eng::ComponentT<MoneyUnit> {
 public:
  MoneyManager* moneyMang = nullptr;
  eng::RigidBody* rgbd = nullptr;

  /// Drops the item from world position `pos`: pops up to scale 3, falls under gravity at a
  /// random orientation, and starts its 100-second timeout.
  void SpawnHere(eng::Vec3 pos);
  /// Vanishes: shrinks, ignores further pedestrians, and returns to the pool 0.15 s later
  /// (again 0.15 s from now if it was already vanishing).
  void MoneyRemoveInstant();
  /// The item is vanishing.
  bool isUsed() const { return used; }

  void describe(eng::Describe& d) override;
  /// A contact with a collider tagged "Human" makes the item vanish.
  void onCollisionEnter(const eng::Collision& c) override;

 private:
  eng::Routine GetBackMoneyIe();
  eng::Routine ReturnObject();
  void shrinkAway();
  bool used = false;
};

}  // namespace game
