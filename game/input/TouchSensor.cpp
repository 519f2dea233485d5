#include "game/input/TouchSensor.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void TouchSensor::describe(eng::Describe& d) {}
void TouchSensor::awake() {}
void TouchSensor::update() {}

}  // namespace game
