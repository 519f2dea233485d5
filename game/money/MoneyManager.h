#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class Transform;
}

namespace game {

class Root;
class MoneyUnit;

/// The money rain: a fixed pool of money items dropped after each lap.
class MoneyManager : public eng::ComponentT<MoneyManager> {
 public:
  Root* root = nullptr;
  std::vector<MoneyUnit*> InGameMoney;
  std::vector<MoneyUnit*> MoneyInUse;
  eng::Transform* Left = nullptr;
  eng::Transform* Right = nullptr;
  eng::Transform* Top = nullptr;
  eng::Transform* Bottum = nullptr;

  /// Rains the money of one lap (up to twelve items).
  void MoneyCollected();
  /// Takes `unit` back into the ready pool.
  void MoneyCollected(MoneyUnit* unit);
  void RemoveMoney();

  void describe(eng::Describe& d) override;
};

}  // namespace game
