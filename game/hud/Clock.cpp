#include "game/hud/Clock.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void Clock::LoadClock(float rotate) {}
void Clock::ForceStop() {}
void Clock::describe(eng::Describe& d) {}
eng::Routine Clock::RotateHandIe() { co_return; }
eng::Routine Clock::RemoveStuff() { co_return; }

}  // namespace game
