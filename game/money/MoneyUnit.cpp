#include "game/money/MoneyUnit.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void MoneyUnit::SpawnHere(eng::Vec3 pos) {}
void MoneyUnit::MoneyRemoveInstant() {}
void MoneyUnit::describe(eng::Describe& d) {}
void MoneyUnit::onCollisionEnter(const eng::Collision& c) {}
eng::Routine MoneyUnit::GetBackMoneyIe() { co_return; }
eng::Routine MoneyUnit::ReturnObject() { co_return; }

}  // namespace game
