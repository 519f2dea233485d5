#pragma once

namespace game {

/// Registers the getaway-run and money-rain component types (CarManager, CarUnit, Unit,
/// SelfDestructor, MoneyManager, MoneyUnit) under their scene-file names. Idempotent.
void registerRunsComponents();

}  // namespace game
