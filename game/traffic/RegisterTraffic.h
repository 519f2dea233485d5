#pragma once

namespace game {
/// Registers the traffic and pedestrian components (TraficManager, CopCar, TaxiCar, TrainUnit,
/// HumanManager, HumanUnit) under their scene-file names. Idempotent.
void registerTrafficComponents();
}  // namespace game
