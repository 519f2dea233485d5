#include "game/traffic/TraficManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void TraficManager::StartTrafic(Level* T) {}
void TraficManager::StopTrafic() {}
void TraficManager::describe(eng::Describe& d) {}
void TraficManager::sendRoadVehicle() {}
eng::Routine TraficManager::CallTraficIe() { co_return; }
eng::Routine TraficManager::CallTraficWithoutLightIe() { co_return; }
eng::Routine TraficManager::CallTraficTrainIe() { co_return; }
eng::Routine TraficManager::MoveTraficCarIe(CopCar* tt) { co_return; }
eng::Routine TraficManager::MoveTraficCarIe(TaxiCar* tt) { co_return; }
eng::Routine TraficManager::MoveTraficHeavyIe(TaxiCar* tt) { co_return; }
eng::Routine TraficManager::MoveTrainyIe(TrainUnit* tt) { co_return; }

}  // namespace game
