#include "game/flow/Gamemanager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void Gamemanager::LoadLevel() {}
void Gamemanager::GameOver() {}
void Gamemanager::describe(eng::Describe& d) {}

}  // namespace game
