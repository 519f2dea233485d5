#include "game/hud/CarDisplaySystem.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void CarDisplayUnit::describe(eng::Describe& d) {}

void CarDisplaySystem::CarOutForCash(std::string_view ss) {}
void CarDisplaySystem::CarGotHit(std::string_view ss) {}
void CarDisplaySystem::CarAvailableAgain(std::string_view ss) {}
void CarDisplaySystem::describe(eng::Describe& d) {}

}  // namespace game
