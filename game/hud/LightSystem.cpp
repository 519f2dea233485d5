#include "game/hud/LightSystem.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void LightSystem::SetupLight() {}
void LightSystem::StopLight() {}
void LightSystem::ReadyLight() {}
void LightSystem::GoLight() {}
void LightSystem::HaltLight() {}
void LightSystem::RemoveLight() {}
void LightSystem::describe(eng::Describe& d) {}
void LightSystem::phase(eng::SpriteImage* img, const char* name) {}

}  // namespace game
