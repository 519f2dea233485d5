#pragma once
#include "game/traffic/RoadVehicle.h"

namespace game {

/// A police car: its engine-sound source and its horn.
class CopCar final : public RoadVehicle<CopCar> {};

}  // namespace game
