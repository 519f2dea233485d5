#pragma once
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class SoundSource;
}

namespace game {

class Root;
class LightSystem;
class CopCar;
class TaxiCar;
class TrainUnit;
class Level;

/// The traffic scheduler: per-level timetables, the traffic light, train warnings, the vehicle
/// pools and the vehicles' trips (routines of this component).
///
/// Pools: each vehicle is in exactly one of the two lists of its kind; it is in the in-use list
/// from the step that sends it until the last step of its trip. Vehicles are taken from the front
/// of a free list (heavy vehicles: at a random index) and returned to its end.
class TraficManager : public eng::ComponentT<TraficManager> {
 public:
  /// Scene-authored; gives the audio manager (root->audioM). Null: no sounds.
  Root* root = nullptr;
  /// Scene-authored HUD traffic light. Null: light calls are skipped.
  LightSystem* light = nullptr;
  std::vector<CopCar*> CopsInGame;
  std::vector<CopCar*> CopsInUse;
  std::vector<TaxiCar*> TaxiInGame;
  std::vector<TaxiCar*> TaxiInUse;
  /// Heavy vehicles carry the taxi component.
  std::vector<TaxiCar*> HeavyVehicleInGame;
  std::vector<TaxiCar*> HeavyVehicleInUse;
  std::vector<TrainUnit*> TrainInGame;
  std::vector<TrainUnit*> TrainInUse;

  /// Stops every scheduling routine, keeps `T` as the level being played and starts the one
  /// timetable its type selects ("CallTraficIe", "CallTraficWithoutLightIe",
  /// "CallTraficTrainIe", or none for Bar). Null `T` starts nothing. Running trips go on.
  void StartTrafic(Level* T);
  /// Light to stop, every scheduling routine stopped, light removed. Running trips go on.
  void StopTrafic();
  /// The level passed to the last StartTrafic (read by every trip segment).
  Level* currentLevel() const { return currentLevel_; }

  void describe(eng::Describe& d) override;

 private:
  enum class LightCall { Setup, Stop, Ready, Go, Halt, Remove };
  void callLight(LightCall c);
  void playOneShot(std::string_view name);
  void sendRoadVehicle();
  eng::Routine CallTraficIe();
  eng::Routine CallTraficWithoutLightIe();
  eng::Routine CallTraficTrainIe();
  eng::Routine MoveTraficCarIe(CopCar* tt);
  eng::Routine MoveTraficCarIe(TaxiCar* tt);
  eng::Routine MoveTraficHeavyIe(TaxiCar* tt);
  eng::Routine MoveTrainyIe(TrainUnit* tt);
  /// Which engine sound a trip plays (the sound's name and volume come from a fixed table, so
  /// a trip's frame never holds a view of its caller's text).
  enum class Engine { Car, Train };
  /// The trip shared by the four trip routines.
  template <class V>
  eng::Routine trip(V* tt, std::vector<V*>& freeList, std::vector<V*>& inUse, Engine engine);
  Level* currentLevel_ = nullptr;
};

}  // namespace game
