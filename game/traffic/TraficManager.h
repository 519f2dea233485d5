#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class Root;
class LightSystem;
class CopCar;
class TaxiCar;
class TrainUnit;
class Level;

/// The traffic scheduler: per-level timetables, the traffic light, train warnings, the vehicle
/// pools and the vehicles' trips (routines of this component).
class TraficManager : public eng::ComponentT<TraficManager> {
 public:
  Root* root = nullptr;
  LightSystem* light = nullptr;
  std::vector<CopCar*> CopsInGame;
  std::vector<CopCar*> CopsInUse;
  std::vector<TaxiCar*> TaxiInGame;
  std::vector<TaxiCar*> TaxiInUse;
  std::vector<TaxiCar*> HeavyVehicleInGame;
  std::vector<TaxiCar*> HeavyVehicleInUse;
  std::vector<TrainUnit*> TrainInGame;
  std::vector<TrainUnit*> TrainInUse;

  void StartTrafic(Level* T);
  void StopTrafic();
  Level* currentLevel() const { return currentLevel_; }

  void describe(eng::Describe& d) override;

 private:
  void sendRoadVehicle();
  eng::Routine CallTraficIe();
  eng::Routine CallTraficWithoutLightIe();
  eng::Routine CallTraficTrainIe();
  eng::Routine MoveTraficCarIe(CopCar* tt);
  eng::Routine MoveTraficCarIe(TaxiCar* tt);
  eng::Routine MoveTraficHeavyIe(TaxiCar* tt);
  eng::Routine MoveTrainyIe(TrainUnit* tt);
  Level* currentLevel_ = nullptr;
};

}  // namespace game
