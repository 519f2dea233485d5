#include "game/money/MoneyManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void MoneyManager::MoneyCollected() {}
void MoneyManager::MoneyCollected(MoneyUnit* unit) {}
void MoneyManager::RemoveMoney() {}
void MoneyManager::describe(eng::Describe& d) {}

}  // namespace game
