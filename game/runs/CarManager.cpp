#include "game/runs/CarManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void CarManager::ShootCar() {}
void CarManager::ReportCarLapDone(CarUnit* u) {}
void CarManager::CarHit(CarUnit* u) {}
void CarManager::ReadyAllCars() {}
void CarManager::LoadLevel(Level* l) {}
void CarManager::describe(eng::Describe& d) {}

}  // namespace game
