#include "game/hud/TraficDisplaySystem.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void TraficDisplaySystem::MoveTrafic(float timeDistance) {}
void TraficDisplaySystem::describe(eng::Describe& d) {}
eng::Routine TraficDisplaySystem::GetIconBackIe(eng::UiRect* Rt, float t) { co_return; }

}  // namespace game
