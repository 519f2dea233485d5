#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class RigidBody;
}

namespace game {

class MoneyManager;

/// One pooled money item.
class MoneyUnit : public eng::ComponentT<MoneyUnit> {
 public:
  MoneyManager* moneyMang = nullptr;
  eng::RigidBody* rgbd = nullptr;

  void SpawnHere(eng::Vec3 pos);
  void MoneyRemoveInstant();
  bool isUsed() const { return used; }

  void describe(eng::Describe& d) override;
  void onCollisionEnter(const eng::Collision& c) override;

 private:
  eng::Routine GetBackMoneyIe();
  eng::Routine ReturnObject();
  bool used = false;
};

}  // namespace game
