#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class Root;
class LevelManager;
class CarDisplaySystem;
class MoneyManager;
class NotificationMessageParent;
class CarUnit;
class Level;

/// The fleet: runner slots in three pools (ready, on the route, crashed) and the speed
/// multiplier.
class CarManager : public eng::ComponentT<CarManager> {
 public:
  Root* root = nullptr;
  LevelManager* lvl = nullptr;
  CarDisplaySystem* display = nullptr;
  MoneyManager* money = nullptr;
  NotificationMessageParent* NotiMoneyCollected = nullptr;
  NotificationMessageParent* NotiMoneyDispensed = nullptr;
  std::vector<CarUnit*> InGameAvailable;
  std::vector<CarUnit*> InUse;
  std::vector<CarUnit*> Damaged;
  float CarMoveingTime = 0.06f;
  float HumanMoveingTime = 0.1f;
  float BikeMoveingTime = 0.065f;
  float speedMultiplayer = 1.f;
  Level* current = nullptr;

  void ShootCar();
  void ReportCarLapDone(CarUnit* u);
  void CarHit(CarUnit* u);
  void ReadyAllCars();
  void LoadLevel(Level* l);

  void describe(eng::Describe& d) override;
};

}  // namespace game
