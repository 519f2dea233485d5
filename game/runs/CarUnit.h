#pragma once
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Transform;
}

namespace game {

class CarManager;
class Unit;
class Level;

/// One runner slot: takes the level's body and runs the route, lap after lap.
class CarUnit : public eng::ComponentT<CarUnit> {
 public:
  CarManager* carParent = nullptr;
  Unit* Car = nullptr;
  Unit* Human = nullptr;
  Unit* Bike = nullptr;
  Unit* current = nullptr;
  std::string colorName;
  /// The route of the current run: the level's own list, not a copy.
  const std::vector<eng::Transform*>* points = nullptr;
  eng::Curve ac = eng::Curve::easeInOut();
  bool used = false;
  bool MoneyCollected = false;

  void ShootCar(const std::vector<eng::Transform*>& p, Level* c);
  void DisappeatUnit();
  void BlastItUp();
  void SelfHit(eng::Vec3 point);
  void ResetCarAfterHit();

  void describe(eng::Describe& d) override;

 private:
  eng::Routine PointSystemIe();
  eng::Routine BlastItUpIe();
  Level* lvl = nullptr;
};

}  // namespace game
