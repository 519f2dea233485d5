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
class AudioManager;

/// The fleet: runner slots in three pools (ready, on the route, crashed) and the speed
/// multiplier.
class CarManager : public eng::ComponentT<CarManager> {
 public:
  Root* root = nullptr;
  /// Its current level gives the route of every run.
  LevelManager* lvl = nullptr;
  /// The fleet board; told of every send, lap, crash and return by colour name.
  CarDisplaySystem* display = nullptr;
  MoneyManager* money = nullptr;
  /// Pop-up shown by a runner when it picks up the cash at "Bank".
  NotificationMessageParent* NotiMoneyCollected = nullptr;
  /// Pop-up shown when a lap is reported.
  NotificationMessageParent* NotiMoneyDispensed = nullptr;
  /// Ready slots (inactive), in the order in which they will be sent.
  std::vector<CarUnit*> InGameAvailable;
  /// Slots whose runner is on the route (active).
  std::vector<CarUnit*> InUse;
  /// Slots whose runner crashed; they return only through ReadyAllCars().
  std::vector<CarUnit*> Damaged;
  /// Seconds per scene unit of route for a car runner, before the multiplier.
  float CarMoveingTime = 0.06f;
  /// Seconds per scene unit for a running human.
  float HumanMoveingTime = 0.1f;
  /// Seconds per scene unit for a bike.
  float BikeMoveingTime = 0.065f;
  /// Multiplies every leg's moving time: laps lower it (down to 0.6), crashes raise it.
  float speedMultiplayer = 1.f;
  /// The level being played; set by the level manager when it loads a level.
  Level* current = nullptr;

  /// Sends the first ready slot along the current level's route; plays "Push" when none is
  /// ready. Does nothing when no level route is available.
  void ShootCar();
  /// `u` finished its lap: money rains, the multiplier drops a step, `u` is ready again.
  void ReportCarLapDone(CarUnit* u);
  /// `u` crashed: the multiplier rises a step (below 1 only), `u` moves to the crashed pool and
  /// its wreck starts.
  void CarHit(CarUnit* u);
  /// Brings every crashed slot back (in order) and sets the multiplier to exactly 1.
  void ReadyAllCars();
  /// Sets `current`.
  void LoadLevel(Level* l);

  void describe(eng::Describe& d) override;

 private:
  AudioManager* audio() const;
};

}  // namespace game
