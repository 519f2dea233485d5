#pragma once
#include "game/traffic/RoadVehicle.h"

namespace game {

/// A taxi or heavy vehicle: its engine-sound source and its horn.
class TaxiCar final : public RoadVehicle<TaxiCar> {};

}  // namespace game
