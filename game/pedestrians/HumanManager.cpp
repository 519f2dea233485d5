#include "game/pedestrians/HumanManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void HumanManager::StartHumanMovement(Level* l) {}
void HumanManager::ForceRemoveHumans() {}
void HumanManager::ReportHumanBack(HumanUnit* h) {}
void HumanManager::ReportAnger() {}
void HumanManager::ReportSatisfaction() {}
void HumanManager::describe(eng::Describe& d) {}
eng::Routine HumanManager::SendHumansIe() { co_return; }

}  // namespace game
