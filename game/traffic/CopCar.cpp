#include "game/traffic/CopCar.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void CopCar::describe(eng::Describe& d) {}
void CopCar::onEnable() {}
void CopCar::onTriggerEnter(eng::Collider& other) {}

}  // namespace game
