#include "game/traffic/TrainUnit.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void TrainUnit::describe(eng::Describe& d) {}
void TrainUnit::onTriggerEnter(eng::Collider& other) {}

}  // namespace game
