#include "game/hud/AngerMeter.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void AngerMeter::ChangeAngerMeter(float final_Value) {}
void AngerMeter::describe(eng::Describe& d) {}
eng::Routine AngerMeter::ChangeMeterValueIe() { co_return; }

}  // namespace game
