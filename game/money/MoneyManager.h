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
  /// Ready items (inactive), in the order in which they will be used.
  std::vector<MoneyUnit*> InGameMoney;
  /// Items falling, lying or vanishing.
  std::vector<MoneyUnit*> MoneyInUse;
  /// Markers of the money-rain area: x of Left and Right, z of Top (far) and Bottum (near).
  eng::Transform* Left = nullptr;
  eng::Transform* Right = nullptr;
  eng::Transform* Top = nullptr;
  eng::Transform* Bottum = nullptr;

  /// Rains the money of one lap: "Money", then up to twelve items dropped from 5 units above
  /// where each lay, at random spots of the area widened by its margins.
  void MoneyCollected();
  /// Takes `unit` back into the ready pool (called by the item's "ReturnObject").
  void MoneyCollected(MoneyUnit* unit);
  /// Makes every item in use vanish; they return 0.15 s later.
  void RemoveMoney();

  void describe(eng::Describe& d) override;
};

}  // namespace game
