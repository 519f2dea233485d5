#include "game/traffic/TaxiCar.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void TaxiCar::describe(eng::Describe& d) {}
void TaxiCar::onEnable() {}
void TaxiCar::onTriggerEnter(eng::Collider& other) {}

}  // namespace game
